/*
 * Constant tables that link language and territory codes to numeric ids, and list the territories
 * for US measures.
 */
#include "TableLangues.h"

// Each language ends with a null-territory row. Where it has territory rows, that last one repeats
// one of their ids: "pt" alone gives 0x0416, as for BR. "nb" and "no" share 0x0414, so an id does
// not always name one language.
const SLangueLocale TABLE_LANGUES[] = {
    {"en", "US", 0x0409},    {"en", "GB", 0x0809},    {"en", "AU", 0x0C09},    {"en", "CA", 0x1009},
    {"en", "IE", 0x1809},    {"en", nullptr, 0x0409},

    {"fr", "FR", 0x040C},    {"fr", "BE", 0x080C},    {"fr", "CA", 0x0C0C},    {"fr", "CH", 0x100C},
    {"fr", "LU", 0x140C},    {"fr", nullptr, 0x040C},

    {"de", "DE", 0x0407},    {"de", "CH", 0x0807},    {"de", "AT", 0x0C07},    {"de", "LU", 0x1007},
    {"de", nullptr, 0x0407},

    {"it", "IT", 0x0410},    {"it", "CH", 0x0810},    {"it", nullptr, 0x0410}, {"es", "ES", 0x0C0A},
    {"es", "MX", 0x080A},    {"es", nullptr, 0x0C0A}, {"nl", "NL", 0x0413},    {"nl", "BE", 0x0813},
    {"nl", nullptr, 0x0413}, {"pt", "BR", 0x0416},    {"pt", "PT", 0x0816},    {"pt", nullptr, 0x0416},
    {"zh", "TW", 0x0404},    {"zh", "CN", 0x0804},    {"zh", nullptr, 0x0804},

    {"ja", nullptr, 0x0411}, {"ko", nullptr, 0x0412}, {"sv", nullptr, 0x041D}, {"da", nullptr, 0x0406},
    {"nb", nullptr, 0x0414}, {"no", nullptr, 0x0414}, {"fi", nullptr, 0x040B}, {"pl", nullptr, 0x0415},
    {"ru", nullptr, 0x0419}, {"cs", nullptr, 0x0405}, {"hu", nullptr, 0x040E}, {"el", nullptr, 0x0408},
    {"tr", nullptr, 0x041F},
};
// Counted here, where the array's size is known, so a new row needs no other change.
const int NB_LANGUES = static_cast<int>(sizeof TABLE_LANGUES / sizeof TABLE_LANGUES[0]);

const char* const TERRITOIRES_MESURE_US[] = {"US", "LR", "MM"};
const int NB_TERRITOIRES_MESURE_US =
    static_cast<int>(sizeof TERRITOIRES_MESURE_US / sizeof TERRITOIRES_MESURE_US[0]);
