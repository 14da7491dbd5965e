#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/rooms/protocol/Result.h"
#include "services/rooms/protocol/Value.h"

namespace rooms {

// The random-join filter over a room's lobby-visible properties:
//   C0 = 1 AND C1 = 0 AND (C2 >= 1473 AND C2 < 1573) OR NOT name <> 'x'
// Comparisons (= <> != < <= > >=) take a property name on the left and an integer
// or a single-quoted string on the right; AND, OR, NOT are case-insensitive and bind
// in that order from tightest: NOT, AND, OR. A comparison with a missing property or
// a value of the other kind is false. An empty filter matches every room.
// The text is only ever parsed here, never handed to a database.
class LobbyFilter {
  public:
    static constexpr std::size_t kMaxLength = 1024;
    static constexpr int kMaxDepth = 32;

    static Result<LobbyFilter> Parse(std::string_view text);

    bool Matches(const ValueMap& properties) const;

  private:
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
    enum class Kind { All, And, Or, Not, Compare };
    struct Node {
        Kind kind = Kind::All;
        int left = -1;
        int right = -1;
        std::string key;
        Op op = Op::Eq;
        bool literalIsString = false;
        std::int64_t number = 0;
        std::string text;
    };
    class Parser;

    bool Eval(int node, const ValueMap& properties) const;
    bool Compare(const Node& n, const Value& v) const;

    std::vector<Node> nodes_;
    int root_ = -1;
};

}  // namespace rooms
