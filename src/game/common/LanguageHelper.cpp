/*
 * Supplies the game's Japanese and English wording and maps platform language numbers to language
 * codes. Fixed texts live in one table indexed by TextType; GetText picks the column from the
 * stored language setting, and VFormat fills placeholders into what GetText returns. Texts that
 * arrive as JSON take a separate path, with a lookup by language code and English as the fallback.
 * The device language matters only to GetLanguageCode and does not influence the other lookups
 * directly.
 */
#include "game/common/LanguageHelper.h"

#include "engine/core/Log.h"
#include "game/storage/LocalDataManager.h"
#include "platform/DeviceLanguage.h"

#include <string_view>

namespace zephurra {
namespace {

// By platform language number, 0 (Afrikaans) to 41 (Chinese, traditional).
constexpr std::string_view kLanguageCodes[] = {
    "af", "ar", "eu", "be", "bg", "ca", "zh-Hans", "cs",      "da",      "nl",      "en",
    "et", "fo", "fi", "fr", "de", "el", "he",      "hu",      "is",      "id",      "it",
    "ja", "ko", "lv", "lt", "nb", "pl", "pt",      "ro",      "ru",      "sr-Latn", "sk",
    "sl", "es", "sv", "th", "tr", "uk", "vi",      "zh-Hans", "zh-Hant",
};
// The position in the list is the language number, so a dropped or extra entry would shift the
// codes after it. This stops the build when the count changes, but it can't notice two entries
// that were swapped.
static_assert(std::size(kLanguageCodes) == 42);

// Builds the whole table by value; Texts() calls it once and keeps the result.
std::vector<LanguageHelper::TextPair> BuildTexts() {
    // Column 0 is Japanese and column 1 English, and the row is the number of the TextType, so a
    // row inserted in the middle would shift every text below it. Numbers in braces are fmt
    // arguments chosen by position: a translation may reorder them or leave one out, as the
    // English of row 31 does with {0}. A literal brace in a formatted text would have to be
    // doubled. Tags such as the color ones contain no braces and pass through formatting
    // unchanged.
    return {
        {"読み込み中", "Loading"},            // 0 Loading
        {"あそびかた", "Instructions"},       // 1 SettingInstruction
        {"振動", "Vibration"},                // 2 SettingVibration
        {"移動操作", "Movement\nControl"},    // 3 SettingMovement
        {"固定", "Locked"},                   // 4 SettingFixed
        {"自由移動", "Free"},                 // 5 SettingFree
        {"言語", "Language"},                 // 6 SettingLanguage
        {"日本語", "Japanese"},               // 7 SettingJapanese
        {"サーバー", "Server"},               // 8 SettingServer
        {"リセット", "Clear"},                // 9 SettingClear
        {"お問合せ", "Inquiry"},              // 10 SettingInquiry
        {"メール", "E-mail"},                 // 11 SettingMail
        {"もどる", "Back"},                   // 12 SettingBack
        {"せってい", "Settings"},             // 13 HomeSetting
        {"おしらせ", "News"},                 // 14 HomeNews
        {"はじめる", "Play"},                 // 15 HomeStart
        {"フレンドマッチ", "Friends match"},  // 16 HomeFriendMatch
        {"ランキング", "Leaderboads"},        // 17 HomeLeaderboad
        {"カスタマイズ", "Customize"},        // 18 HomeCustomize
        {"ショップ", "Shop"},                 // 19 HomeShop
        {"報酬", "Rewards"},                  // 20 HomeRewards
        {"今日の成績：\n{0}勝 {1}敗",
         "Today's stats: \n{0} wins {1} loses."},  // 21 ResultTodaysStats
        {"{0}連勝", "Win streak: {0}"},            // 22 ResultWinStreak
        {"{0}連敗", "Lose streak: {0}"},           // 23 ResultLoseStreak
        {"キル\u3000\u3000デス\u3000アシスト", "Kills\u3000Deaths\u3000Assists"},  // 24 ResultKDA
        {"キル\u3000\u3000デス\u3000\u3000缶", "Kills\u3000Deaths\u3000Cans"},     // 25 ResultKDC
        {"つづける", "Continue"},                                     // 26 ResultContinue
        {"やめる", "Exit"},                                           // 27 ResultExit
        {"エラーが発生しました", "An error has occurred."},           // 28 MessageErrorOccurred
        {"時間をおいてお試しください。", "Please try again later."},  // 29 MessageTryAgainLater
        {"対戦中に接続が切れました。\n安定したインターネット接続が必要です",
         "You were disconnected\n during the match.\nA stable connection is\n needed to "
         "continue."},  // 30 MessageDisconnected
        {"アプリの新バージョン\n{0} があります。\n\nストアでアップデートを\n行ってください。",
         "There is a new version\nfor this app.\nPlease update."},  // 31 MessageNewVersion
        {"部屋を作れませんでした。\n他のあいことばを\nお試しください。",
         "Unable to create room, please try using another password."},  // 32
                                                                        // MessageUnableCreateRoom
        {"部屋に入れませんでした。\n部屋がなくなったか、\nまたは部屋が満員です。",
         "Unable to enter room due to being full or disbanded."},  // 33 MessageUnableEnterRoom
        {"通信速度がおそいため\nゲーム開始できませんでした",
         "Unable to start game due to slow connection."},  // 34 MessageSlowConnection
        {"すでに対戦が始まっていたため、\n参加できませんでした。\nもう一度お試しください。",
         "The match has already begun,\nyou cannot join.\nPlease try again."},  // 35
                                                                                // MessageAlreadyBegun
        {"インターネットに接続できません。\nネットワーク設定をご確認下さい。",
         "Unable to detect a connection,\nplease check your network."},  // 36
                                                                         // MessageUnableToConnect
        {"一時的にログインできません。",
         "Temporarily unable to login."},  // 37 MessageUnableToLogin
        {"データ取得できませんでした。\n再ログインが必要です。",
         "Unable to load data.\nPlease try logging in again."},  // 38 MessageNeedToLogin
        {"ランクアップおめでとうございます\nアプリの評価をお願いできますか？",
         "Congratulations on ranking up!\nWould you like to leave a review?"},  // 39
                                                                                // MessageLeaveReview
        {"リトライ", "Retry"},                // 40 Retry
        {"ログイン", "Login"},                // 41 Login
        {"はい", "Yes"},                      // 42 Yes
        {"いいえ", "No"},                     // 43 No
        {"キャンセル", "Cancel"},             // 44 Cancel
        {"とじる", "Close"},                  // 45 Close
        {"報酬", "Reward"},                   // 46 Reward
        {"ログインボーナス", "LOGIN BONUS"},  // 47 TitleLoginBonus
        {"ボーナス", "BONUS"},                // 48 TitleBonus
        {"ランクアップ", "RANK UP"},          // 49 TitleRankUp
        {"ランクダウン", "RANK DOWN"},        // 50 TitleRankDown
        {"無料ゴールド", "Free Gold"},        // 51 AdFreeGold
        {"準備中", "Loading"},                // 52 AdLoading
        {"広告を見て 20ゴールド\n獲得しますか？",
         "Do you want to watch an ad and get 20 Gold?"},                    // 53 AdConfirm
        {"広告を表示できませんでした。", "Unable to load ad."},             // 54 AdUnable
        {"操作方法を説明するにゃ", "I'm going to teach you how to play!"},  // 55 Instruction1
        {"画面をタッチしたまま\n指を動かして移動するにゃ",
         "Move by touching and dragging your finger across the screen."},     // 56 Instruction2
        {"矢印の位置まで移動してみるにゃ", "Now, try moving to the arrow."},  // 57 Instruction3
        {"草むらに入ると\n敵から発見されなくなるにゃ\nでも攻撃したり攻撃を受けると\n見つかってしま"
         "うにゃ",
         "If you go into the bushes, you will be hidden from enemies. But if you attack or get hit "
         "by an enemy attack, then you will be seen."},  // 58 Instruction4
        {"すばやくタップすると、\nその場所を攻撃するにゃ",
         "You can attack at the indicated location by tapping the screen."},      // 59 Instruction5
        {"矢印の敵を攻撃してみるにゃ", "Try attacking the enemy at the arrow."},  // 60 Instruction6
        {"もうひとつの攻撃方法を教えるにゃ",
         "I'll teach you one more way to attack."},  // 61 Instruction7
        {"肉球をタップするにゃ\n自動で近くの敵をねらって砲撃にゃ",
         "Try tapping the paw pad. You'll automatically shoot at your enemy."},  // 62 Instruction8
        {"画面はタテでもヨコでも\nあそべるにゃ\nヨコがおすすめにゃ",
         "You can play this game in portrait and landscape mode. I recommend landscape mode."},  // 63 Instruction9
        {"最後に名前を教えてほしいにゃ", "Lastly, tell me your name."},  // 64 Instruction10
        {"さっそく対戦してみるにゃ",
         "Now, let's start by playing a real match!"},  // 65 Instruction11
        {"ゲームモード選択", "Game modes"},             // 66 ModeSelect
        {"チーム戦", "Team\nDeathmatch"},               // 67 Mode1
        {"相手をたくさん倒した\nチームの勝ち",
         "The team with the most kills wins."},  // 68 Mode1description
        {"争奪戦", "Fight\nFor Food"},           // 69 Mode2
        {"ねこ缶を１０個集めた\nチームの勝ち",
         "The team to hold 10 cans of cat food first wins."},  // 70 Mode2description
        {"{0}を倒した", "You defeated {0}"},                   // 71 GameDefeated
        {"{0}に\n倒された!\n復活まであと.. {1}秒",
         "You were defeated\nby {0}!\nReviving in {1}s"},                 // 72 GmeDefeatedBy
        {"弾切れ！\n装填中.. ", "Out of ammo!\nReloading..."},            // 73 GameNoAmmo
        {"サドンデス！", "Sudden death!"},                                // 74 GameSuddenDeath
        {"バトル終了!", "MATCH OVER"},                                    // 75 GameMatchOver
        {"チャット", "Chat"},                                             // 76 GameChat
        {"この部屋のあいことば：{0}", "The password to this room: {0}"},  // 77 LobbyPassword
        {"参加者を待っています\n<color=orange>{0}/{1}</color>",
         "Waiting for players.\n<color=orange>{0}/{1}</color>"},  // 78 LobbyWaiting
        {"一般公開する", "Public"},                               // 79 LobbyPublic
        {"あいことばを知らない\nプレイヤーも入ってきます",
         "Allow people who doesn't know the password to join."},  // 80 LobbyPublicDescription
        {"ゲーム開始", "Start Game"},                             // 81 LobbyStart
        {"他のプレイヤーを待たずに\nすぐに始める",
         "Begin immediately without waiting for other players."},  // 82 LobbyStartDescription
        {"あいことばを設定して\n友達と遊べるよ。",
         "Set a password and play with friends."},      // 83 FriendDescription
        {"新しく部屋を作る", "Create a new room"},      // 84 FriendCreateRoom
        {"友達の部屋に入る", "Enter a friend's room"},  // 85 FriendJoinRoom
        {"あいことばを設定して\n対戦ルールを選んでください。",
         "First set a password, \nthen select the rules."},  // 86 FriendCreateRoomDescription
        {"友達に教えてもらった\nあいことばを入力してください。",
         "Please enter the password."},  // 87 FriendJoinRoomDescription
        {"あいことば", "Password"},      // 88 Password
        {"あいことばは3～12文字に\nしてください。",
         "A password must be \nbetween 3 and 12 letters."},  // 89 PasswordLength
        {"今週の勝利数ランキング", "This week's rankings"},  // 90 RankingTitle
        {"毎週、50位まで報酬をもらえるよ。",
         "There's a reward for rankings up to 50"},             // 91 RankingDescription
        {"順位", "Rank"},                                       // 92 RankingRank
        {"名前", "Name"},                                       // 93 RankingName
        {"スコア", "Score"},                                    // 94 RankingScore
        {"変更", "Change"},                                     // 95 CustomizeChange
        {"選択中の主砲：\n{0}", "Current weapon:\n{0}"},        // 96 CustomizeCurrentWeapon
        {"スキルを選んで強くなるにゃ", "Choose a skill."},      // 97 CustomizeChooseSkill
        {"自分好みのアイテムを選ぶにゃ！", "Choose an item."},  // 98 CustomizeChooseItem
        {"ねこの種類を選べるにゃ", "Choose a cat type."},       // 99 CustomizeChooseCat
        {"選択する", "Select"},                                 // 100 CustomizeSelect
        {"選択済み", "Selected"},                               // 101 CustomizeSelected
        {"はずす", "Remove"},                                   // 102 CustomizeRemove
        {"攻撃力", "Attack"},                                   // 103 CustomizeAttack
        {"射程", "Range"},                                      // 104 CustomizeRange
        {"装弾数", "Rounds"},                                   // 105 CustomizeRounds
        {"武器", "Weapons"},                                    // 106 CustomizeWeapons
        {"スキル", "Skills"},                                   // 107 CustomizeSkills
        {"装飾", "Skins"},                                      // 108 CustomizeSkins
        {"ねこ", "Cats"},                                       // 109 CustomizeCats
        {"なまえを入力してにゃ", "Please enter a name"},        // 110 CustomizeEnterName
        {"3〜12文字まで", "between 3 and 12 letters."},         // 111 CustomizeBetween3and12
        {"名前は ３文字以上にしてほしいにゃ",
         "A name must be 3 or more letters."},  // 112 CustomizeMust3orMore
        {"ほかの名前を入力してほしいにゃ",
         "Please use another name."},  // 113 CustomizeUseAnotherName
        {"この名前はすでに使われてるにゃ",
         "This name is already in use."},  // 114 CustomizeAlreadyInUse
        {"おすすめ", "Recommended"},       // 115 ShopRecommended
        {"装備", "Equipment"},             // 116 ShopEquipment
        {"外観", "Skins"},                 // 117 ShopSkins
        {"ゴールドを購入すると<color=#dd0000>広告が非表示</color>になります",
         "Once you buy gold, ads will be hidden."},  // 118 ShopNoAdDescription
        {"武器の宝箱", "Weapon Box"},                // 119 ShopWeaponBox
        {"スキルの宝箱", "Skill Box"},               // 120 ShopSkillBox
        {"ねこの宝箱", "Skin Box"},                  // 121 ShopSkinBox
        {"武器アイテムが1つ入ってるにゃ",
         "This box contains one random weapon."},  // 122 ShopWeaponBoxDescription
        {"スキルアイテムが1つ入ってるにゃ",
         "This box contains one random skill."},  // 123 ShopSkillBoxDescription
        {"ねこアイテムが1つ入ってるにゃ",
         "This box contains one random skin."},  // 124 ShopSkinBoxDescription
        {"ゴールドは\n装備や外観をゲットするための通貨にゃ！",
         "Gold is used to buy equipment and skins."},  // 125 ShopRecommendedMessage
        {"主砲とスキルを購入できるにゃ！スキルで性能アップにゃ",
         "Buy the weapons and skills here! Increase your stats with skills."},  // 126
                                                                                // ShopEquipmentMessage
        {"見た目を変えられるにゃ", "Change your look."},                  // 127 ShopSkinsMessage
        {"性能アップするにゃ！", "This item will increase your stats."},  // 128 ShopStatsMessage
        {"スキルは2つ選べるにゃ", "You can select 2 skills."},            // 129 ShopSkillMessage
        {"{0}を\nためしてみるにゃ", "Try on\n{0}."},                      // 130 ShopTryMessage
        {"{0}\nをゲットしたにゃ！", "You bought\n{0}."},                  // 131 ShopBoughtMessage
        {"さっそく装備する？", "Do you want to equip it?"},               // 132 ShopEquipMessage
        {"購入できませんでした。", "Purchase unsuccessful."},  // 133 ShopPurchaseUnsuccessful
        {"購入をキャンセルしました", "Purchase cancelled."},   // 134 ShopPurchaseCanceled
        {"購入完了したにゃん", "Purchase completed."},         // 135 ShopPurchaseCompleted
        {"ゴールドが足りにゃい..", "Not enough Gold."},        // 136 ShopNotEnoughGold
        {"缶が足りにゃい..", "Not enough Cans."},              // 137 ShopNotEnoughCan
        {"すでに持っているアイテムにゃ..", "You already have this item."},  // 138 ShopAlreadyHave
        {"現在ショップを利用できません",
         "The shop is unavailable at the moment."},                    // 139 ShopUnavailable
        {"アイテム付与できませんでした", "Item could not be given."},  // 140 ShopNotBeGiven
        {"購入しますか？", "Purchase this item?"},                     // 141 ShopPurchaseMessage
        {"Lv.{0}で購入可能になります\n<size=22>"
         "または、ゴールドを買うと\nすべてのアイテムが購入可能になります</size>",
         "You can purchase this item\n when you're at Lv. {0}. \n<size=22>Once you buy gold, all "
         "items will be unlocked.</size>"},  // 142 ShopRestrictionMessage
        {"購入する", "Purchase"},            // 143 ShopPurchaseButton
    };
}

}  // namespace

// Gives access to the complete table in both languages, without regard to the language setting.
const std::vector<LanguageHelper::TextPair>& LanguageHelper::Texts() {
    // Created at the first call and kept until the program ends, which is what allows GetText to
    // return references into it. Initialisation of a local static is thread-safe in C++, so
    // simultaneous first calls still build it once.
    static const std::vector<TextPair> texts = BuildTexts();
    return texts;
}

// Returns the raw text with its placeholders still in it: row 22 comes back as "Win streak: {0}"
// in English. Callers that have values to insert need VFormat. The reference stays valid for the
// life of the program, but it belongs to the language chosen at the time of the call and does not
// change when the setting does.
const std::string& LanguageHelper::GetText(TextType textType) {
    const auto& texts = Texts();
    // Going through a signed number to an unsigned one turns a negative value into a huge index:
    // -1 becomes the largest size_t. The single upper-bound test below therefore rejects negative
    // numbers as well.
    const auto index = static_cast<std::size_t>(static_cast<std::int32_t>(textType));
    // A number cast from outside the enumeration must not read past the table.
    if (index >= texts.size()) {
        // Static because the function returns a reference; a local string would be gone by the
        // time the caller reads it.
        static const std::string empty;
        return empty;
    }
    // The setting is read at each call, so a language switch shows the next time a text is
    // fetched. Only the exact code ja selects Japanese; any other value, including codes with no
    // column here, gives English.
    return texts[index][LocalDataManager::language() == "ja" ? 0 : 1];
}

// Picks one text out of an object whose keys are language codes. With the language set to fr,
// {"ja": "ねこ", "en": "Cat"} gives Cat, because fr has no key and English is tried next. The result
// is a copy and does not depend on the JSON afterwards.
std::string LanguageHelper::GetTextFromJsonObject(const nlohmann::json& json) {
    // Arrays, plain strings and null are not language tables and give an empty text, even where a
    // plain string would be readable by itself.
    if (!json.is_object())
        return {};
    // Turns whichever value was found into display text, so both lookups below treat types alike.
    const auto textOf = [](const nlohmann::json& value) {
        // Without this case dump() would put the word null on the screen.
        if (value.is_null())
            return std::string();
        // Strings are taken directly because dump() would add quotation marks and escapes. Other
        // types are written as JSON, so the number 20 becomes "20" and true becomes "true".
        return value.is_string() ? value.get<std::string>() : value.dump();
    };
    const std::string language = LocalDataManager::language();
    // The presence of the key decides, not its content: a null under the chosen language gives an
    // empty text and does not fall through to English.
    if (const auto it = json.find(language); it != json.end())
        return textOf(*it);
    // The fallback for languages that the object does not list; when the setting is en itself,
    // this repeats the search that has just failed.
    if (const auto it = json.find("en"); it != json.end())
        return textOf(*it);
    return {};
}

// Asks the platform at each call and leaves the mapping to the overload below, which can be used
// with any language number and no device.
std::string LanguageHelper::GetLanguageCode() {
    return GetLanguageCode(platform::DeviceLanguage::Get());
}

// Maps by position in kLanguageCodes: 0 gives af, 10 gives en and 22 gives ja. The mapping can't
// be reversed, since 6 and 40 both give zh-Hans.
std::string LanguageHelper::GetLanguageCode(platform::SystemLanguage language) {
    const auto number = static_cast<std::int32_t>(language);
    // Both ends are tested because the number stays signed here, unlike the index in GetText. The
    // last valid number is 41; 42 and -1 both give English.
    if (number < 0 || number >= static_cast<std::int32_t>(std::size(kLanguageCodes)))
        return "en";
    // Copies the view into a string of its own, which the caller may keep or change.
    return std::string(kLanguageCodes[number]);
}

// The common end of formatted texts: the arguments arrive type-erased, so this one function serves
// every combination of argument types. fmt::format_args only refers to the caller's values, so
// they must stay alive until the call returns; nothing here keeps them longer.
std::string LanguageHelper::VFormat(TextType textType, fmt::format_args args) {
    // An unknown text number arrives as the empty text, which formats to an empty result without
    // an error.
    const std::string& text = GetText(textType);
    try {
        // The text is chosen at run time, so its placeholders can't be checked by the compiler.
        // Row 22 with the argument 3 gives "Win streak: 3". Surplus arguments are ignored, while a
        // placeholder without an argument throws: row 78 uses {0} and {1} and would throw when
        // given one value.
        return fmt::vformat(text, args);
    } catch (const fmt::format_error& error) {
        // The number identifies the row in the table whichever language was active, and the
        // message from fmt tells what did not fit.
        engine::Log::Errorf("LanguageHelper: text {} does not format: {}",
                            static_cast<std::int32_t>(textType), error.what());
        // A text that does not format is shown with its placeholders visible, so a mistake in one
        // translation costs a readable value and not the screen that asked for it. Only format
        // errors are handled this way; other exceptions pass on to the caller.
        return text;
    }
}

}  // namespace zephurra
