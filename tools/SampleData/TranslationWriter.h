// Translation text writer: string lines (tag, optional "=index", text), sections, comments and raw lines with
// a chosen line end; and the sample data's English file holding every text id the engine reads.
#pragma once

#include <string>
#include <vector>

class TranslationWriter
{
  public:
    explicit TranslationWriter(const std::string& lineEnd = "\r\n") : eol(lineEnd) {}

    TranslationWriter& String(const std::string& tag, const std::string& text);
    // "TAG=index text": the string takes that index; the ones skipped stay empty.
    TranslationWriter& StringAt(const std::string& tag, int index, const std::string& text);
    TranslationWriter& Section(const std::string& name);
    TranslationWriter& Comment(const std::string& text);
    TranslationWriter& Line(const std::string& raw);

    const std::string& Text() const { return text; }

  private:
    std::string eol;
    std::string text;
};

// Every text id the engine reads, with the sample data's English text.
struct TranslationSampleString
{
    int id;
    const char* tag;
    const char* text;
};
const std::vector<TranslationSampleString>& TranslationWriter_SampleStrings();
// The sample English text of a tag ("" when the sample has no such tag).
std::string TranslationWriter_SampleText(const std::string& tag);
// The sample "Translations.English.txt".
std::string TranslationWriter_SampleEnglish();
