/*
 * Holds fixed tables of news stories, editorial items and commercials and returns one entry for a
 * pick number. Each accessor wraps the number with a modulo on its table's size, so any size_t
 * value maps to an entry and consecutive numbers walk the table in order. The tables are
 * namespace-scope vectors, and the accessors hand out references into them rather than copies.
 */
#include "demo/OnAirTexts.hpp"

#include <vector>

namespace demo {

namespace {

// Each story's last field is its slug, which names its news page.
const std::vector<NewsStory> kNews = {
    {"Ny bro åpner i sentrum", "Gående og syklende får en ny vei over elva fra i dag.",
     "Brua har vært under bygging i to år og åpner for gående og syklende klokken tolv.", "ny-bro"},
    {"Rekordmange på skøyter", "Isen på tjernet har lagt seg, og hundrevis tok turen.",
     "Kommunen har målt isen og sier den er trygg nær land.", "skoyter"},
    {"Biblioteket holder åpent lenger", "Fra neste uke er biblioteket åpent til klokken ti om kvelden.",
     "Lengre åpningstid skal gi flere plass til å lese og jobbe.", "bibliotek"},
    {"Fergen går igjen", "Etter en uke med storm er fergesambandet tilbake i rute.",
     "Rederiet ber reisende sjekke avgangene før de drar.", "fergen"},
    {"Konsert på torget", "Kulturskolen inviterer til gratis konsert lørdag.",
     "Over hundre elever spiller, og alle er velkomne.", "konsert"},
};

// Each item's slug names its page, its audio clip, its video link and its pictures in
// fillEditorial.
const std::vector<EditorialItem> kEditorial = {
    {"Ukens plate", "Vi har lyttet oss gjennom ukens nye album.",
     "Ukens plate er rolig, varm og full av små overraskelser. Hør den fra start til slutt.", "ukens-plate"},
    {"Lytterne forteller", "Dere har sendt oss historier om sommeren.",
     "Vi leser et utvalg av historiene og spiller låtene dere ønsket dere.", "lytterne-forteller"},
    {"Gjest i studio", "En låtskriver forteller om sin nye sang.",
     "Hun skrev sangen på en natt og spilte den inn neste morgen.", "gjest-i-studio"},
    {"Konkurranse", "Vinn billetter til helgens festival.",
     "Send oss navnet på låten som spilles etter nyhetene, så er du med i trekningen.", "konkurranse"},
};

const std::vector<Commercial> kCommercials = {
    {"Bakeriet på hjørnet", "Morgenbrød", "bakeriet"},
    {"Sykkelverkstedet", "Vårservice", "sykkelverkstedet"},
    {"Kaffebrenneriet", "Ukens bønne", "kaffebrenneriet"},
};

} // namespace

// Five stories: picks 0 to 4 map to themselves, and 5 wraps back to the first.
const NewsStory& newsStory(size_t pick) {
    return kNews[pick % kNews.size()];
}
const EditorialItem& editorialItem(size_t pick) {
    return kEditorial[pick % kEditorial.size()];
}
// Three commercials, so picks three apart return the same one.
const Commercial& commercial(size_t pick) {
    return kCommercials[pick % kCommercials.size()];
}

} // namespace demo
