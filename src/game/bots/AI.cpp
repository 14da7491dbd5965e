#include "game/bots/AI.h"

#include "game/common/Util.h"

namespace zephurra {

const std::array<std::string, 64> AI::nameList = {
    "Altay",      "Elefant",    "Leopard",    "Bulldog",   "Grizzly",    "M4A1",
    "SK105",      "Vickers",    "Zulfiqar",   "Ariete",    "Sherman",    "Challenger 2",
    "TAM",        "Abrams",     "Patton",     "Locust",    "Stuart",     "F_Monster",
    "Tetrarch",   "Scorpion",   "T80",        "BT-7",      "milkshake",  "potato",
    "ANNA",       "mustafa",    "kung pao",   "brig",      "kingkong",   "JUN",
    "MRZ",        "Vince",      "Nataly",     "Centurion", "Rampage",    "panther",
    "tina",       "DevilMan",   "elliot2019", "HS123",     "bacon eggs", "William",
    "jonas",      "tobas",      "tuig48",     "MadHero",   "Rogan",      "whoami",
    "checkheck",  "konstantin", "zo bots",    "anthem",    "Derek",      "Aladdin",
    "snow cakes", "tetn",       "kivalo",     "jaxon",     "nomachin33", "KAZUMA",
    "ken ken",    "alex",       "linda",      "magmag",
};

void AI::ShuffleName(const std::string& seed) {
    shuffledNameList =
        Util::Shuffle(std::vector<std::string>(nameList.begin(), nameList.end()), seed);
}

std::string AI::GetRandomName(int nameIndex) {
    if (shuffledNameList.empty())
        ShuffleName("");
    const std::size_t next = nameIndex >= -1 ? static_cast<std::size_t>(nameIndex + 1) : 0;
    return next < shuffledNameList.size() ? shuffledNameList[next] : shuffledNameList[0];
}

}  // namespace zephurra
