// The frame and logo rows, shared by the game's screens and the editor's.
#include "game/cp437text.h"
#include "game/screens.h"

namespace {

// The frame: ragged block edges top and bottom, sides that fade from ▓ at the corners
// through ▒ to ░ and leave rows 6 to 15 open. The corner blocks of rows 2 and 21 stand
// on red; every row is 79 columns, so the line break never wraps.
constexpr std::array<Cp437Text, 22> kFrameText{
    Cp437(u8"|12|16▄▄|04▄|12▄|04▄▄ ▄▄▄ ▄▄ ▄ |08▄") + Blanks(47) +
        Cp437(u8"▄ |04▄ ▄▄ ▄▄▄ ▄|12▄|04▄|12▄"),
    Cp437(u8"|20▓|16") + Blanks(77) + Cp437(u8"|20▓"),
    Cp437(u8"|04|16▓") + Blanks(77) + Cp437(u8"▓"),
    Cp437(u8"▒") + Blanks(77) + Cp437(u8"▒"),
    Cp437(u8"░") + Blanks(77) + Cp437(u8"░"),
    Blanks(79), Blanks(79), Blanks(79), Blanks(79), Blanks(79),
    Blanks(79), Blanks(79), Blanks(79), Blanks(79), Blanks(79),
    Cp437(u8"|08░") + Blanks(77) + Cp437(u8"░"),
    Cp437(u8"░") + Blanks(77) + Cp437(u8"░"),
    Cp437(u8"|04░") + Blanks(77) + Cp437(u8"░"),
    Cp437(u8"▒") + Blanks(77) + Cp437(u8"▒"),
    Cp437(u8"▓") + Blanks(77) + Cp437(u8"▓"),
    Cp437(u8"|12|20▓|16") + Blanks(77) + Cp437(u8"|20▓"),
    Cp437(u8"|16▀▀|04▀|12▀|04▀▀ ▀▀▀ ▀▀ ▀ |08▀") + Blanks(47) +
        Cp437(u8"▀ |04▀ ▀▀ ▀▀▀ ▀|12▀|04▀|12▀"),
};

// "Hangman" in half-block letters: capitals and the swash reach up into the first
// row, the g's tail drops below the third; the header's next row finishes it.
constexpr std::array<Cp437Text, 3> kLogoText{
    Blanks(9) + Cp437(u8"|13▄▄|12██     ██"),
    Blanks(11) + Cp437(u8"|12██|15▀▀▀▀▀|12██  |04▄█▀██ ██▀█▄ ▄█▀██ ██▀██▀█▄ ▄█▀██ ██▀█▄"),
    Blanks(11) + Cp437(u8"|12██     ██  |04▀█▄██ ██ ██  ▀▀██ ██ ██ ██ ▀█▄██ ██ ██"),
};

}  // namespace

const std::array<std::string_view, 22> kFrameRows = Views(kFrameText);
const std::array<std::string_view, 3> kLogoRows = Views(kLogoText);
