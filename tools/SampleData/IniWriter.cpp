/*
 * Builds INI text in memory: the other functions format a line and hand it to Line, which appends
 * it with the line end and returns the writer for chaining.
 */
#include "IniWriter.h"

IniWriter& IniWriter::Comment(const std::string& comment)
{
    return Line("// " + comment);
}

IniWriter& IniWriter::Section(const std::string& name)
{
    return Line("[" + name + "]");
}

IniWriter& IniWriter::Key(const std::string& key, const std::vector<std::string>& values)
{
    std::string line = key;
    for (size_t i = 0; i < values.size(); i++)
        line += (i == 0 ? " = " : ", ") + values[i];
    return Line(line);
}

IniWriter& IniWriter::Line(const std::string& raw)
{
    text += raw;
    text += eol;
    return *this;
}
