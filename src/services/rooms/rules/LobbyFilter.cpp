/*
 * Compiles a filter text such as "mode = 'duel' AND level >= 5" and tests property maps against
 * it. Parse runs a Parser that first splits the whole text into tokens, then descends through OR,
 * AND, NOT and comparisons, appending nodes to the filter's nodes_ vector. Nodes refer to each
 * other by index, children before parents, and root_ marks the top one. Matches then walks the
 * nodes from root_ through Eval, which leaves the leaves to Compare, without touching the text
 * again.
 */
#include "services/rooms/rules/LobbyFilter.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace rooms {

namespace {

enum class Tok { End, Ident, Number, String, Op, LParen, RParen, And, Or, Not };

// text is filled for words, operators and strings, number for numbers only. at is the zero-based
// offset where the token starts, used in error messages.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    std::int64_t number = 0;
    std::size_t at = 0;
};

// The cast matters: passing a negative char to the cctype functions is undefined behaviour, and
// bytes above 0x7f are negative where char is signed.
bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Only a is raised to upper case, so b must already be in capitals: "and" and "And" both match
// "AND".
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Single-use helper that writes into the filter it is given. After a failure that filter may hold
// some nodes without a usable root, so the caller has to discard it. Parse methods return a node
// index, or -1 once an error is recorded.
class LobbyFilter::Parser {
  public:
    Parser(std::string_view text, LobbyFilter& out) : text_(text), out_(out) {}

    bool Run(std::string& error) {
        if (!Tokenize()) {
            error = error_;
            return false;
        }
        // Only the end marker is there, so the text was empty or blank. One default node gives
        // root_ something to point at, and Matches needs no special case.
        if (tokens_.size() == 1) {
            out_.nodes_.push_back(Node{});
            out_.root_ = 0;
            return true;
        }
        int root = ParseOr(0);
        // ParseOr stops at the first token it cannot use. In "a=1 b=2" that is b, reported as
        // "unexpected text at 4".
        if (root >= 0 && Peek().kind != Tok::End) {
            root = Fail("unexpected text");
        }
        if (root < 0) {
            error = error_;
            return false;
        }
        out_.root_ = root;
        return true;
    }

  private:
    // Keeps the first error and adds the offset of the current token. It needs tokens_ to be
    // filled, which is why Tokenize sets error_ directly.
    int Fail(const std::string& why) {
        if (error_.empty()) {
            error_ = why + " at " + std::to_string(Peek().at);
        }
        return -1;
    }

    bool Tokenize() {
        std::size_t i = 0;
        while (i < text_.size()) {
            const char c = text_[i];
            Token t;
            t.at = i;
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            if (c == '(' || c == ')') {
                t.kind = c == '(' ? Tok::LParen : Tok::RParen;
                ++i;
            } else if (c == '=' || c == '<' || c == '>' || c == '!') {
                std::size_t n = 1;
                if (i + 1 < text_.size()) {
                    const char d = text_[i + 1];
                    // Takes the longer operator when there is one, so "<=" and "<>" are not split
                    // into two tokens.
                    if (d == '=' || (c == '<' && d == '>')) {
                        n = 2;
                    }
                }
                t.kind = Tok::Op;
                t.text = std::string(text_.substr(i, n));
                // With these two refused, the operators left are =, <, >, <=, >=, != and <>, which
                // ParseComparison relies on for its final else.
                if (t.text == "!" || t.text == "==") {
                    error_ = "unknown operator at " + std::to_string(i);
                    return false;
                }
                i += n;
            } else if (c == '\'') {
                t.kind = Tok::String;
                ++i;
                bool closed = false;
                while (i < text_.size()) {
                    if (text_[i] == '\'') {
                        // A doubled quote stands for one quote inside the string: 'it''s' yields
                        // it's, while '' on its own is the empty string.
                        if (i + 1 < text_.size() && text_[i + 1] == '\'') {
                            t.text += '\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    t.text += text_[i++];
                }
                if (!closed) {
                    error_ = "unterminated string at " + std::to_string(t.at);
                    return false;
                }
            } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
                std::size_t j = i + (c == '-' ? 1 : 0);
                if (j >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[j]))) {
                    error_ = "bad number at " + std::to_string(i);
                    return false;
                }
                // Accumulate as a negative number so INT64_MIN is representable.
                std::int64_t v = 0;
                constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
                while (j < text_.size() && std::isdigit(static_cast<unsigned char>(text_[j]))) {
                    const int digit = text_[j] - '0';
                    // Checks before multiplying, so v * 10 - digit cannot overflow. At v =
                    // -922337203685477580 the digit 8 still fits and gives INT64_MIN, while 9 is
                    // refused.
                    if (v < (kMin + digit) / 10) {
                        error_ = "number out of range at " + std::to_string(i);
                        return false;
                    }
                    v = v * 10 - digit;
                    ++j;
                }
                // Stops "5x" or "2.5" from being read as a number followed by something else;
                // literals are whole numbers.
                if (j < text_.size() && (IsIdentChar(text_[j]) || text_[j] == '.')) {
                    error_ = "bad number at " + std::to_string(i);
                    return false;
                }
                if (c != '-') {
                    // INT64_MIN has no positive counterpart, so 9223372036854775808 is valid only
                    // with a minus sign.
                    if (v == kMin) {
                        error_ = "number out of range at " + std::to_string(i);
                        return false;
                    }
                    v = -v;
                }
                t.kind = Tok::Number;
                t.number = v;
                i = j;
            } else if (IsIdentStart(c)) {
                std::size_t j = i;
                while (j < text_.size() && IsIdentChar(text_[j])) {
                    ++j;
                }
                t.text = std::string(text_.substr(i, j - i));
                // The whole word is compared, so "android" stays a name, but a property called
                // "and", "or" or "not" in any case cannot be used in a filter.
                if (SameWord(t.text, "AND")) {
                    t.kind = Tok::And;
                } else if (SameWord(t.text, "OR")) {
                    t.kind = Tok::Or;
                } else if (SameWord(t.text, "NOT")) {
                    t.kind = Tok::Not;
                } else {
                    t.kind = Tok::Ident;
                }
                i = j;
            } else {
                error_ = "unexpected character at " + std::to_string(i);
                return false;
            }
            tokens_.push_back(std::move(t));
        }
        // The end marker lets Peek work without a bounds check. Next is called only after another
        // kind of token has been seen, so pos_ never moves past it.
        Token end;
        end.at = text_.size();
        tokens_.push_back(end);
        return true;
    }

    const Token& Peek() const { return tokens_[pos_]; }
    const Token& Next() { return tokens_[pos_++]; }

    int Add(Node n) {
        out_.nodes_.push_back(std::move(n));
        return static_cast<int>(out_.nodes_.size()) - 1;
    }

    int Binary(Kind kind, int left, int right) {
        Node n;
        n.kind = kind;
        n.left = left;
        n.right = right;
        return Add(std::move(n));
    }

    // Loosest binding level; ParseAnd binds tighter. "a=1 OR b=2 AND c=3" stores the comparisons
    // as nodes 0, 1 and 2, the AND of 1 and 2 as node 3, and the OR of 0 and 3 as node 4, the
    // root. Chains lean to the left, so Eval goes one call deeper per operator; kMaxLength bounds
    // that, not kMaxDepth.
    int ParseOr(int depth) {
        int left = ParseAnd(depth);
        while (left >= 0 && Peek().kind == Tok::Or) {
            Next();
            const int right = ParseAnd(depth);
            if (right < 0) {
                return -1;
            }
            left = Binary(Kind::Or, left, right);
        }
        return left;
    }

    int ParseAnd(int depth) {
        int left = ParseNot(depth);
        while (left >= 0 && Peek().kind == Tok::And) {
            Next();
            const int right = ParseNot(depth);
            if (right < 0) {
                return -1;
            }
            left = Binary(Kind::And, left, right);
        }
        return left;
    }

    int ParseNot(int depth) {
        // depth grows with each NOT and each opening parenthesis, which keeps the recursion
        // bounded on input like "((((".
        if (depth > kMaxDepth) {
            return Fail("filter nested too deeply");
        }
        if (Peek().kind == Tok::Not) {
            Next();
            // The operand is another NOT, a group or one comparison, so "NOT a=1 AND b=2" means
            // (NOT a=1) AND b=2.
            const int inner = ParseNot(depth + 1);
            if (inner < 0) {
                return -1;
            }
            return Binary(Kind::Not, inner, -1);
        }
        if (Peek().kind == Tok::LParen) {
            Next();
            const int inner = ParseOr(depth + 1);
            if (inner < 0) {
                return -1;
            }
            if (Peek().kind != Tok::RParen) {
                return Fail("expected )");
            }
            Next();
            // Parentheses add no node of their own; they only decide which index is handed back.
            return inner;
        }
        return ParseComparison();
    }

    int ParseComparison() {
        if (Peek().kind != Tok::Ident) {
            return Fail("expected a property name");
        }
        Node n;
        n.kind = Kind::Compare;
        n.key = Next().text;
        if (Peek().kind != Tok::Op) {
            return Fail("expected a comparison operator");
        }
        // The reference stays valid because tokens_ no longer changes once Tokenize is done.
        const std::string& op = Next().text;
        if (op == "=") {
            n.op = Op::Eq;
        } else if (op == "<>" || op == "!=") {
            n.op = Op::Ne;
        } else if (op == "<") {
            n.op = Op::Lt;
        } else if (op == "<=") {
            n.op = Op::Le;
        } else if (op == ">") {
            n.op = Op::Gt;
        } else {
            n.op = Op::Ge;
        }
        const Token& value = Peek();
        if (value.kind == Tok::Number) {
            n.number = value.number;
        } else if (value.kind == Tok::String) {
            n.literalIsString = true;
            n.text = value.text;
        } else {
            return Fail("expected an integer or a string");
        }
        Next();
        return Add(std::move(n));
    }

    std::string_view text_;
    LobbyFilter& out_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    std::string error_;
};

// The length limit is checked first because it bounds the tokens, the nodes and the recursion that
// follow.
Result<LobbyFilter> LobbyFilter::Parse(std::string_view text) {
    if (text.size() > kMaxLength) {
        return Result<LobbyFilter>::Failure("filter too long");
    }
    LobbyFilter filter;
    std::string error;
    Parser parser(text, filter);
    if (!parser.Run(error)) {
        return Result<LobbyFilter>::Failure(error);
    }
    return filter;
}

bool LobbyFilter::Matches(const ValueMap& properties) const {
    return Eval(root_, properties);
}

// Children are always stored before their parent, so each call moves to a smaller index and the
// walk ends. && and || skip the right side once the left one decides.
bool LobbyFilter::Eval(int index, const ValueMap& properties) const {
    const Node& n = nodes_[static_cast<std::size_t>(index)];
    switch (n.kind) {
        case Kind::All:
            return true;
        case Kind::And:
            return Eval(n.left, properties) && Eval(n.right, properties);
        case Kind::Or:
            return Eval(n.left, properties) || Eval(n.right, properties);
        case Kind::Not:
            return !Eval(n.left, properties);
        case Kind::Compare: {
            auto it = properties.find(n.key);
            // A missing property fails each comparison, even <>. Without a property a, "a <> 1" is
            // false but "NOT a = 1" is true.
            return it != properties.end() && Compare(n, it->second);
        }
    }
    return false;
}

namespace {

// op is the numeric value of an Op, so the enumerators must stay in the order Eq, Ne, Lt, Le, Gt,
// Ge.
template <typename T>
bool Apply(int op, const T& a, const T& b) {
    switch (op) {
        case 0:
            return a == b;
        case 1:
            return a != b;
        case 2:
            return a < b;
        case 3:
            return a <= b;
        case 4:
            return a > b;
        default:
            return a >= b;
    }
}

}  // namespace

// Literal and value must be of the same sort: a string literal matches only strings, a number only
// numbers, and a mismatch is false even for <>. Strings compare byte by byte, so case counts and
// "10" sorts before "9".
bool LobbyFilter::Compare(const Node& n, const Value& v) const {
    const int op = static_cast<int>(n.op);
    if (n.literalIsString) {
        const std::string* s = v.AsString();
        return s != nullptr && Apply(op, *s, n.text);
    }
    // Integers are compared as integers, because going through double would lose digits beyond
    // 2^53.
    if (const std::int64_t* i = v.AsInt()) {
        return Apply(op, *i, n.number);
    }
    if (!v.IsNumber()) {
        return false;
    }
    const double d = v.NumberOr(0);
    // NaN differs from every number, so without this test it would satisfy <>.
    if (std::isnan(d)) {
        return false;
    }
    return Apply(op, d, static_cast<double>(n.number));
}

}  // namespace rooms
