#pragma once
// Rich-text markup of canvas texts: <b>, <i>, <size=N> and <color=...> (a colour name or #hex,
// optionally in double quotes), closed by </b>, </i>, </size>, </color>.
//
// Tags must pair up and nest. Anything else is shown as written: unknown tags, tags with a bad
// value, an opening tag never closed, a closing tag with nothing open, and a tag whose pair
// crosses another pair (in "<b><i>x</b></i>" the <i> and </i> stay literal). Typed text such as
// a chat line can therefore never leave a style open for what follows it.

#include "engine/ui/TextStyle.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RichText {
  public:
    struct Run {
        std::string text;
        TextStyle style;
    };

    // Runs in order; adjacent runs with the same style are merged and empty runs dropped.
    static std::vector<Run> Parse(std::string_view text, const TextStyle& base);
    // The text as it reads on screen, tags removed.
    static std::string PlainText(std::string_view text);
};

}  // namespace engine
