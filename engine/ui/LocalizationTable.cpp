/*
 * Turns a localization document into a table, or into one error message naming the line of the
 * first fault. Parse checks the encoding of the whole text, then walks it record by record: blank
 * and comment lines are skipped by their raw line, and the rest goes through ReadRecord, which
 * advances the shared position and line counter. The first record must be the header, since its
 * language count and order decide how each later row is checked. Texts are unescaped last, once a
 * row's key and field count have passed.
 */
#include "engine/ui/LocalizationTable.h"

#include <set>

namespace eng {

namespace {

// Walks the text one character at a time: the lead byte gives the length, then each following byte
// must have the form 10xxxxxx.
bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length: 110 means 2 bytes, 1110 means 3 and
        // 11110 means 4. A continuation byte in lead position matches none of these and gives 0, a
        // fault. For example, 0xE3 shifted right by 4 is 0xE, so two more bytes must follow.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Reads the fields of one record starting at `pos`; a quoted field may run over line breaks.
// Returns false with `what` set on a fault.
bool ReadRecord(std::string_view text, size_t& pos, int& line, std::vector<std::string>& fields,
                std::string& what) {
    fields.clear();
    std::string field;
    bool quoted = false, wasQuoted = false;
    int quoteLine = line;
    while (pos <= text.size()) {
        // The end of the text acts as a line break, so a last record without one is still
        // completed. `pos` may then end one past the size, which Parse's loop condition allows
        // for.
        char c = pos < text.size() ? text[pos] : '\n';
        bool atEnd = pos >= text.size();
        if (quoted) {
            if (atEnd) {
                // Points the error at the line of the opening quote, because by now the counter
                // has run on to the end of the text.
                line = quoteLine;
                what = "a quoted text is not closed";
                return false;
            }
            if (c == '"') {
                if (pos + 1 < text.size() && text[pos + 1] == '"') {
                    field += '"';
                    pos += 2;
                    continue;
                }
                quoted = false;
                ++pos;
                continue;
            }
            // Only breaks inside quotes are counted here; the one that ends the record is counted
            // by Parse.
            if (c == '\n') ++line;
            field += c;
            ++pos;
            continue;
        }
        if (c == '"') {
            if (!field.empty() || wasQuoted) {
                what = "a quote in the middle of an unquoted text (quote the whole field)";
                return false;
            }
            quoted = wasQuoted = true;
            quoteLine = line;
            ++pos;
            continue;
        }
        if (c == ',') {
            fields.push_back(std::move(field));
            // A moved-from string has an unspecified value, so it is cleared before the next field
            // is gathered.
            field.clear();
            wasQuoted = false;
            ++pos;
            continue;
        }
        // Drops the '\r' of a CRLF line end. Inside quotes this point is not reached, so a quoted
        // text keeps it.
        if (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
            ++pos;
            continue;
        }
        if (c == '\n') {
            fields.push_back(std::move(field));
            ++pos;
            return true;
        }
        // After a closing quote only a comma or the end of the line may follow.
        if (wasQuoted) {
            what = "text after a closing quote";
            return false;
        }
        field += c;
        ++pos;
    }
    return true;
}

// \n, \t and \\ in a text; any other backslash pair is a fault.
bool Unescape(std::string& s, std::string& what) {
    // Built in a separate string, so `s` stays as it was on a fault. Pairs are taken from left to
    // right: two backslashes followed by n give one backslash and the letter n, not a line break.
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        char next = i + 1 < s.size() ? s[i + 1] : '\0';
        if (next == 'n')
            out += '\n';
        else if (next == 't')
            out += '\t';
        else if (next == '\\')
            out += '\\';
        else {
            what = std::string("unknown escape \\") + (next ? std::string(1, next) : std::string());
            return false;
        }
        ++i;
    }
    s = std::move(out);
    return true;
}

// '\r' counts as blank so that an empty line in a CRLF document is skipped too.
bool IsBlank(std::string_view s) {
    return s.find_first_not_of(" \t\r") == std::string_view::npos;
}

} // namespace

std::optional<LocalizationTable> LocalizationTable::Parse(std::string_view name, std::string_view text,
                                                          std::string& error) {
    auto fail = [&](int line, const std::string& what) {
        error = std::string(name) + ":" + std::to_string(line) + ": " + what;
        return std::nullopt;
    };
    // A byte order mark would otherwise become part of the first field, and the header would not
    // compare equal to "KEY".
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (!ValidUtf8(text)) {
        int line = 1;
        // Finds the faulty line by checking each line alone. This works because '\n' is never part
        // of a multi-byte character, so a sequence cut off by a line break fails within its own
        // line.
        for (size_t i = 0; i < text.size(); ++i) {
            size_t lineEnd = text.find('\n', i);
            std::string_view l =
                text.substr(i, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - i);
            if (!ValidUtf8(l)) break;
            if (lineEnd == std::string_view::npos) break;
            i = lineEnd;
            ++line;
        }
        return fail(line, "the text is not valid UTF-8");
    }

    LocalizationTable table;
    std::set<std::string, std::less<>> keys;
    std::vector<std::string> fields;
    size_t pos = 0;
    int line = 1;
    bool haveHeader = false;
    while (pos < text.size()) {
        int recordLine = line;
        // Comments and blank lines.
        size_t lineEnd = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - pos);
        // Tested only where a record starts, so a '#' or an empty line within a quoted text stays
        // part of that text. The blank test comes first because front() needs a non-empty view.
        if (IsBlank(raw) || raw.front() == '#') {
            pos = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
            ++line;
            continue;
        }
        std::string what;
        if (!ReadRecord(text, pos, line, fields, what)) return fail(line, what);
        ++line;
        // Removes a '\r' that ReadRecord kept because no '\n' followed it, as at the very end of
        // the text.
        for (auto& f : fields)
            if (!f.empty() && f.back() == '\r') f.pop_back();

        if (!haveHeader) {
            if (fields.empty() || fields[0] != "KEY")
                return fail(recordLine, "the first row must be the header \"KEY,<language>,...\"");
            if (fields.size() < 2) return fail(recordLine, "the header names no language");
            std::set<std::string, std::less<>> seen;
            for (size_t i = 1; i < fields.size(); ++i) {
                if (IsBlank(fields[i])) return fail(recordLine, "a language without a name in the header");
                if (!seen.insert(fields[i]).second)
                    return fail(recordLine, "the language \"" + fields[i] + "\" is named twice");
                table.languages.push_back(fields[i]);
            }
            haveHeader = true;
            continue;
        }
        const std::string& key = fields[0];
        if (key.empty()) return fail(recordLine, "a row without a key");
        if (key.find_first_of(" \t") != std::string::npos)
            return fail(recordLine, "the key \"" + key + "\" contains a blank");
        // An unquoted comma in a text shows up here: with three languages it makes five fields,
        // reported as 4 texts for 3 languages.
        if (fields.size() != table.languages.size() + 1)
            return fail(recordLine, "the key \"" + key + "\" has " + std::to_string(fields.size() - 1) +
                                        " texts for " + std::to_string(table.languages.size()) +
                                        " languages");
        if (!keys.insert(key).second) return fail(recordLine, "the key \"" + key + "\" appears twice");
        // `key` refers into `fields` and is still needed for the messages below, so it is copied
        // while the texts can be moved.
        Row row{key, {}};
        for (size_t i = 1; i < fields.size(); ++i) {
            if (fields[i].empty())
                return fail(recordLine, "the key \"" + key + "\" has no " + table.languages[i - 1] + " text");
            if (!Unescape(fields[i], what)) return fail(recordLine, "the key \"" + key + "\": " + what);
            row.texts.push_back(std::move(fields[i]));
        }
        table.rows.push_back(std::move(row));
    }
    // Reached by an empty document or one of comments alone. A header without rows is accepted and
    // gives a table with no rows.
    if (!haveHeader) return fail(line, "the document has no header row");
    return table;
}

} // namespace eng
