/*
 * Turns a marked-up string into styled runs in three passes: Tokenize cuts it into text and
 * well-formed tags, MatchTags marks the tags that form nested pairs, and Parse walks the tokens,
 * changing the current style at matched tags and emitting the rest as text. Tokens hold views into
 * the caller's string, which must outlive them, while the runs own copies. Pairing is settled
 * before a style is applied, so the final walk never has to undo one.
 */
#include "engine/ui/RichText.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace engine {
namespace {

enum class TagType { Bold, Italic, Size, Color };

enum class TokenKind { Text, Open, Close };

// The defaults describe plain text, so Tokenize fills in only raw for it. An unmatched tag is also
// emitted from raw, exactly as typed.
struct Token {
    TokenKind kind = TokenKind::Text;
    TagType type = TagType::Bold;
    std::string_view raw;
    float size = 0.0f;
    Color color;
    bool matched = false;
};

std::optional<TagType> TagNamed(std::string_view name) {
    if (name == "b")
        return TagType::Bold;
    if (name == "i")
        return TagType::Italic;
    if (name == "size")
        return TagType::Size;
    if (name == "color")
        return TagType::Color;
    return std::nullopt;
}

std::string_view Unquote(std::string_view value) {
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

std::optional<float> ParseSize(std::string_view value) {
    float size = 0.0f;
    const char* end = value.data() + value.size();
    const auto result = std::from_chars(value.data(), end, size);
    // The whole value must be a number: 12px stops before the end and is refused. from_chars also
    // accepts inf and nan, hence the finite check.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(size) || size <= 0.0f)
        return std::nullopt;
    return size;
}

// Reads the markup between '<' and '>' as a tag; nullopt leaves it literal.
std::optional<Token> ReadTag(std::string_view raw) {
    std::string_view inner = raw.substr(1, raw.size() - 2);
    Token token;
    token.kind = TokenKind::Open;
    token.raw = raw;
    if (!inner.empty() && inner.front() == '/') {
        // Everything after the slash is taken as the name, so a closing tag that carries a value
        // is unknown and stays literal.
        const auto type = TagNamed(inner.substr(1));
        if (!type)
            return std::nullopt;
        token.kind = TokenKind::Close;
        token.type = *type;
        return token;
    }
    const auto equals = inner.find('=');
    // Without an equals sign the position is npos, and substr yields the whole inner text.
    const auto type = TagNamed(inner.substr(0, equals));
    if (!type)
        return std::nullopt;
    token.type = *type;
    const bool takesValue = *type == TagType::Size || *type == TagType::Color;
    // Bold and italic must come without a value, size and color with one; b=1 and a bare size are
    // both refused.
    if (takesValue != (equals != std::string_view::npos))
        return std::nullopt;
    if (!takesValue)
        return token;
    const std::string_view value = Unquote(inner.substr(equals + 1));
    if (*type == TagType::Size) {
        const auto size = ParseSize(value);
        if (!size)
            return std::nullopt;
        token.size = *size;
    } else {
        const auto color = Color::FromHtml(value);
        if (!color)
            return std::nullopt;
        token.color = *color;
    }
    return token;
}

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t textStart = 0;
    std::size_t pos = 0;
    auto flushText = [&](std::size_t end) {
        if (end <= textStart)
            return;
        Token token;
        token.raw = text.substr(textStart, end - textStart);
        tokens.push_back(token);
    };
    while (pos < text.size()) {
        if (text[pos] != '<') {
            ++pos;
            continue;
        }
        const auto close = text.find_first_of("<>", pos + 1);
        // A second opening bracket before the closing one makes the first plain text, and the scan
        // resumes at the second. With neither left, the remainder is text.
        if (close == std::string_view::npos || text[close] == '<') {
            pos = close == std::string_view::npos ? text.size() : close;
            continue;
        }
        auto tag = ReadTag(text.substr(pos, close - pos + 1));
        if (!tag) {
            // textStart stays where it was, so the refused tag becomes part of the surrounding
            // text token.
            pos = close + 1;
            continue;
        }
        flushText(pos);
        tokens.push_back(*tag);
        pos = close + 1;
        textStart = pos;
    }
    flushText(text.size());
    return tokens;
}

// Marks the tags that pair up and nest properly; the rest stay unmatched (literal).
void MatchTags(std::vector<Token>& tokens) {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& token = tokens[i];
        if (token.kind == TokenKind::Open) {
            open.push_back(i);
        } else if (token.kind == TokenKind::Close) {
            // Searches from the innermost open tag outward: with two bold opens and one close, the
            // second open pairs and the first stays literal.
            for (std::size_t depth = open.size(); depth > 0; --depth) {
                Token& candidate = tokens[open[depth - 1]];
                if (candidate.type != token.type)
                    continue;
                candidate.matched = true;
                token.matched = true;
                // Opens above the match would cross this pair: they stay literal.
                open.resize(depth - 1);
                break;
            }
        }
    }
}

void AppendRun(std::vector<RichText::Run>& runs, std::string_view text, const TextStyle& style) {
    if (text.empty())
        return;
    // Unmatched tags arrive as tokens of their own; merging keeps them from splitting text of one
    // style into several runs.
    if (!runs.empty() && runs.back().style == style) {
        runs.back().text.append(text);
        return;
    }
    runs.push_back(RichText::Run{std::string(text), style});
}

}  // namespace

std::vector<RichText::Run> RichText::Parse(std::string_view text, const TextStyle& base) {
    std::vector<Token> tokens = Tokenize(text);
    MatchTags(tokens);
    std::vector<Run> runs;
    std::vector<TextStyle> saved;
    TextStyle style = base;
    for (const Token& token : tokens) {
        if (token.kind == TokenKind::Text || !token.matched) {
            AppendRun(runs, token.raw, style);
        } else if (token.kind == TokenKind::Open) {
            saved.push_back(style);
            switch (token.type) {
                case TagType::Bold:
                    style.bold = true;
                    break;
                case TagType::Italic:
                    style.italic = true;
                    break;
                case TagType::Size:
                    style.size = token.size;
                    break;
                case TagType::Color:
                    style.color = token.color;
                    break;
            }
        } else {
            // MatchTags lets only nested pairs through, so saved is not empty here and its top is
            // the style from before the matching open. With size 20 around size 30 on a base of
            // 14, the size goes 14, 20, 30, 20, 14.
            style = saved.back();
            saved.pop_back();
        }
    }
    return runs;
}

std::string RichText::PlainText(std::string_view text) {
    std::string plain;
    for (const Run& run : Parse(text, TextStyle{}))
        plain += run.text;
    return plain;
}

}  // namespace engine
