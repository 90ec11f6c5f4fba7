// Removed once the first core source lands.
