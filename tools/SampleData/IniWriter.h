// INI text writer: sections, key lines with their values, comments and raw lines, with a chosen line end.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

class IniWriter
{
  public:
    explicit IniWriter(const std::string& lineEnd = "\r\n") : eol(lineEnd) {}

    IniWriter& Comment(const std::string& text);
    IniWriter& Section(const std::string& name);
    // "key = v1, v2, ..." (just "key" without values).
    IniWriter& Key(const std::string& key, const std::vector<std::string>& values = {});
    IniWriter& Key(const std::string& key, std::initializer_list<std::string> values)
    {
        return Key(key, std::vector<std::string>(values));
    }
    IniWriter& Key(const std::string& key, const std::string& value)
    {
        return Key(key, std::vector<std::string>{value});
    }
    IniWriter& Key(const std::string& key, int value) { return Key(key, std::to_string(value)); }
    IniWriter& Line(const std::string& raw);
    IniWriter& Blank() { return Line(""); }

    const std::string& Text() const { return text; }

  private:
    std::string eol;
    std::string text;
};
