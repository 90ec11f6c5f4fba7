/*
 * Holds the fixed tables of hosts, artists, songs and built-in channels, plus a changeable copy of
 * the channel table that setChannelCount rebuilds and the lookups read. Songs name their artist by
 * index into kArtists, and programmes name their hosts by index into kHosts, so reordering either
 * table changes who is credited. channels(), channelById and channelBySlug all read the same
 * function-local copy, so a call to setChannelCount changes what each of them returns from then
 * on.
 */
#include "demo/DemoData.hpp"

#include <algorithm>

namespace demo {

namespace {

const std::vector<Host> kHosts = {
    {"Ingrid Lunde", "ingrid-lunde", "Ingrid har vekket lytterne i ti år og vet alltid hvor kaffen er."},
    {"Martin Aas", "martin-aas", "Martin spiller plater, leser værmeldingen og samler på gamle radioer."},
    {"Sofie Berg", "sofie-berg", "Sofie lager lange samtaler om korte sanger."},
    {"Jonas Dahl", "jonas-dahl", "Jonas har spilt jazz på radio siden før han kunne lese noter."},
    {"Hanne Strand", "hanne-strand", "Hanne reiser landet rundt etter folkemusikk."},
    {"Eirik Moe", "eirik-moe", "Eirik leser nyhetene og vet hva de betyr."},
    {"Nora Vik", "nora-vik", "Nora spiller det nye før det blir stort."},
    {"Per Holm", "per-holm", "Per tar lytterne med inn i natten."},
};

// The last field may be empty, as it is for two artists here, so code that reads it has to allow
// for no name.
const std::vector<Artist> kArtists = {
    {"The Lanterns", "the-lanterns", "The Lanterns er et firemannsband fra kysten som lager varm, rolig pop.",
     "thelanterns"},
    {"Maren Solberg", "maren-solberg", "Maren Solberg skriver viser om lys, hav og lange vintre.",
     "marensolberg"},
    {"Fjordlight", "fjordlight", "Fjordlight blander synthesizere med hardingfele.", "fjordlightband"},
    {"Kite Season", "kite-season", "Kite Season er en duo som spiller inn alt i en gammel låve.", ""},
    {"Oda & the Owls", "oda-and-the-owls", "Oda & the Owls spiller nattlig soul med stor blåserrekke.",
     "odaowls"},
    {"Northbound Choir", "northbound-choir", "Et kor på tretti stemmer som synger popklassikere på nytt.",
     ""},
    {"Velvet Harbour", "velvet-harbour", "Velvet Harbour lager jazz for regnværsdager.", "velvetharbour"},
    {"Sander Ek", "sander-ek", "Sander Ek er låtskriver og produsent med tre plater bak seg.", "sanderek"},
    {"Paper Satellites", "paper-satellites", "Paper Satellites spiller drømmende indierock.", "papersats"},
    {"Lina Frost", "lina-frost", "Lina Frost synger folkeviser med moderne arrangementer.", "linafrost"},
};

// The third field indexes kArtists, so every value must stay below its ten entries; a duplicated
// music id would leave songByMusicId finding only the first song with it.
const std::vector<Song> kSongs = {
    {"10001", "Northern Lights", 0},   {"10002", "Slow Tide", 0},         {"10003", "Harbour Lights", 1},
    {"10004", "Vinterlys", 1},         {"10005", "Glass Mountain", 2},    {"10006", "Polar Drift", 2},
    {"10007", "Paper Kites", 3},       {"10008", "Hay Loft Sessions", 3}, {"10009", "Midnight Owls", 4},
    {"10010", "Brass in the Rain", 4}, {"10011", "Home Again", 5},        {"10012", "Hundred Voices", 5},
    {"10013", "Rainy Day Blue", 6},    {"10014", "Harbour Walk", 6},      {"10015", "First Snow", 7},
    {"10016", "Open Roads", 7},        {"10017", "Orbiting", 8},          {"10018", "Static Hearts", 8},
    {"10019", "Fjellvise", 9},         {"10020", "Morning Frost", 9},     {"10021", "Lanterns On", 0},
    {"10022", "Salt and Silver", 1},   {"10023", "Northbound", 5},        {"10024", "Quiet Hours", 6},
};

// clang-format off
const std::vector<Channel> kChannels = {
    // id, name, slug, title colour, MP3 distribution, key, tempo, programmes. The title colours are
    // dark: the screens draw them on the channels' light wallpapers and drawer rows and on the
    // popup's white bar, beside the text styles' black lines.
    {14, "Skora Radio", "skora-radio", "#7A0050", false, 3, 84,
     {{"Morgenlys", "morgenlys", "Musikk, nyheter og god morgen.", {0, 1}, true},
      {"Formiddag", "formiddag", "Formiddag med samtaler og musikk.", {2}, false},
      {"Ettermiddag", "ettermiddag", "Ettermiddagen med ny og gammel musikk.", {6, 1, 2}, false}}},
    {21, "Skora Pop", "skora-pop", "#7A4300", false, 7, 104,
     {{"Poptoppen", "poptoppen", "Ukens beste låter.", {6}, true},
      {"Nattønsker", "nattonsker", "Lytternes ønsker til langt på natt.", {7}, false}}},
    {22, "Skora Jazz", "skora-jazz", "#0B4A7A", true, 0, 72,
     {{"Jazzkjelleren", "jazzkjelleren", "Jazz fra kjelleren og ut i verden.", {3}, false},
      {"Blå time", "bla-time", "Rolig jazz i skumringen.", {3, 7}, true}}},
    {23, "Skora Folk", "skora-folk", "#1E5B2A", false, 5, 96,
     {{"Folketoner", "folketoner", "Folkemusikk fra hele landet.", {4}, false},
      {"Spelemannslag", "spelemannslag", "Fele, dans og fortellinger.", {4, 0}, false}}},
};
// clang-format on

std::vector<Channel>& currentChannels() {
    // Built from kChannels on first use; kChannels is defined earlier in this file, so it is ready
    // by then. Every accessor below returns views or pointers into this one vector.
    static std::vector<Channel> current = kChannels;
    return current;
}

} // namespace

std::span<const Channel> channels() {
    return currentChannels();
}

void setChannelCount(size_t count) {
    // Out-of-range counts are pulled into range rather than refused: 0 gives the four built-in
    // channels, and 9000 gives MaxChannels.
    count = std::clamp(count, kChannels.size(), MaxChannels);
    auto& current = currentChannels();
    // Starting again from the built-in channels on each call keeps repeated calls from stacking
    // extra channels on top of earlier ones.
    current.assign(kChannels.begin(), kChannels.end());
    for (size_t i = kChannels.size(); i < count; ++i) {
        // Extra channels cycle through the built-ins. Asking for 6 copies the first and second
        // built-in channels into positions 4 and 5, with ids 1004 and 1005 and names and slugs
        // ending in 5 and 6.
        Channel extra = kChannels[i % kChannels.size()];
        const std::string number = std::to_string(i + 1);
        // Ids above the built-in ones' (14..23), never 14: the client puts channel 14 first.
        extra.id = static_cast<int>(1000 + i);
        extra.name = "Skora Kanal " + number;
        extra.slug = "skora-kanal-" + number;
        // A generated channel gets only the AAC stream, whatever its model channel offers.
        extra.mp3Distribution = false;
        current.push_back(std::move(extra));
    }
}

std::span<const Host> hosts() {
    return kHosts;
}
std::span<const Artist> artists() {
    return kArtists;
}
std::span<const Song> songs() {
    return kSongs;
}

const Channel* channelById(int id) {
    const auto& all = currentChannels();
    // A linear search over up to MaxChannels entries; it returns a pointer into the current
    // vector, or null when no channel has that id.
    auto it = std::find_if(all.begin(), all.end(), [id](const Channel& c) { return c.id == id; });
    return it == all.end() ? nullptr : &*it;
}

const Channel* channelBySlug(std::string_view slug) {
    const auto& all = currentChannels();
    auto it = std::find_if(all.begin(), all.end(), [slug](const Channel& c) { return c.slug == slug; });
    return it == all.end() ? nullptr : &*it;
}

// Searches only the fixed song table; null when the music id is unknown.
const Song* songByMusicId(std::string_view musicId) {
    auto it =
        std::find_if(kSongs.begin(), kSongs.end(), [musicId](const Song& s) { return s.musicId == musicId; });
    return it == kSongs.end() ? nullptr : &*it;
}

} // namespace demo
