// The level text's parser: lines into tokens, tokens into objects of the level classes and their
// fields, then the references resolved once every object exists and the graph checked whole.
#include "tools/level/LevelText.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyArray.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyDWORD.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyEnum.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/core/properties/PropertySubObject.h"
#include "engine/core/properties/PropertyUColor.h"
#include "engine/core/properties/PropertyUString.h"
#include "engine/core/stream/Packet.h"
#include "game/level/model/EditorObject.h"
#include "game/level/model/LevelFile.h"
#include "tools/level/LevelTextRecord.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

namespace leveltext
{

namespace
{

// Walks the linked list of registered classes and returns the first whose readable name or plain
// name equals the text, so a line may use either form. Null means no class matched, which
// parseText reports as an unknown class.
ClassRecord* findClass(const std::string& name)
{
    const UString wide = utf8ToWide(name);
    for (ClassRecord* r = RuntimeClassManager::getInstance()->firstRecord; r; r = r->next)
        if (r->getReadableName() == wide || r->getName() == wide) return r;
    return nullptr;
}

// Splits a line into tokens at spaces outside double quotes; false on an open quote.
bool tokenize(const std::string& s, std::vector<std::string>& tokens)
{
    // The quotes and backslashes stay in the token, so label="a b" comes out as one token and
    // unquote later removes the escapes. Runs of spaces yield no empty tokens, because bToken is
    // set only once a character has been taken.
    std::string token;
    bool bQuote = false, bToken = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (bQuote) {
            token += c;
            // The character after a backslash is copied unseen, so an escaped quote does not end
            // the string.
            if (c == '\\' && i + 1 < s.size()) {
                token += s[++i];
            } else if (c == '"') {
                bQuote = false;
            }
            continue;
        }
        if (c == ' ') {
            if (bToken) tokens.push_back(token);
            token.clear();
            bToken = false;
            continue;
        }
        if (c == '"') bQuote = true;
        token += c;
        bToken = true;
    }
    if (bToken) tokens.push_back(token);
    return !bQuote;
}

bool unquote(const std::string& s, std::string& out)
{
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    out.clear();
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        if (c == '\\') {
            // The last character is the closing quote, so a backslash just before it has nothing
            // left to escape: "a\" has four characters, the backslash is at index 2, and 2 + 2 >=
            // 4 fails.
            if (i + 2 >= s.size()) return false;
            c = s[++i];
            if (c == 'n')
                c = '\n';
            else if (c != '"' && c != '\\')
                return false;
        } else if (c == '"') {
            return false;
        }
        out += c;
    }
    return true;
}

// Reads a whole number that must fill the entire string and lie within lo and hi, both included.
// value is overwritten even when the result is false, so callers use it only after success.
bool parseLong(const std::string& s, long long lo, long long hi, long long& value, int base = 10)
{
    if (s.empty()) return false;
    // strtoll reports overflow through errno and does not clear it on success, so an old error
    // would otherwise fail a good number.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(s.c_str(), &end, base);
    return errno == 0 && end && *end == 0 && value >= lo && value <= hi;
}

// Needs the 0x prefix and at least one digit; the bound of 0xFFFFFFFF keeps the result within 32
// bits. Fewer than eight digits are accepted, so 0x1F gives 31. value is untouched on failure.
bool parseHex(const std::string& s, uint32_t& value)
{
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
    long long v = 0;
    if (!parseLong(s.substr(2), 0, 0xFFFFFFFFll, v, 16)) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// The whole string must be a number. strtod would skip leading white space, hence the test before
// it, and it also accepts inf and nan, which therefore pass.
bool parseReal(const std::string& s, double& value)
{
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    return end && *end == 0;
}

// A label is a letter or underscore followed by letters, digits or underscores. The word null is
// barred because a reference with that value means no object, and since @ cannot occur, a label is
// never mistaken for a UID reference.
bool isLabel(const std::string& s)
{
    if (s.empty() || s == "null" || s == "true" || s == "false") return false;
    if (!std::isalpha(static_cast<unsigned char>(s[0])) && s[0] != '_') return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Sets a plain value; false when the text is not one of the field's values.
// An array's text: exactly `count` elements of `width` floats each, the count being the field the
// record declares before the array.
template <class T> bool setArray(T*& array, int32_t count, int width, const std::string& text)
{
    // The text is comma-separated numbers without spaces, or none for no elements. With count 2
    // and width 3 it must hold exactly six numbers, such as 1,2,3,4,5,6.
    std::vector<float> values;
    if (text != "none") {
        size_t start = 0;
        // The test is <= so that the piece after a trailing comma is still looked at: "1," leaves
        // start at 2, equal to the size, and the empty piece fails in parseReal. After the last
        // piece start is size + 1, which ends the loop.
        while (start <= text.size()) {
            size_t comma = text.find(',', start);
            if (comma == std::string::npos) comma = text.size();
            double real = 0.0;
            if (!parseReal(text.substr(start, comma - start), real)) return false;
            values.push_back(static_cast<float>(real));
            start = comma + 1;
        }
    }
    if (count < 0 || values.size() != static_cast<size_t>(count) * static_cast<size_t>(width)) return false;
    // The old array is released only after every check has passed, so a bad value leaves the field
    // as it was. An array of count 0 becomes an allocated one of no elements, not null.
    delete[] array;
    array = new T[static_cast<size_t>(count)];
    // Copies the floats straight over the elements, so T must be laid out as exactly width floats.
    if (!values.empty()) std::memcpy(static_cast<void*>(array), values.data(), values.size() * sizeof(float));
    return true;
}

// Finds the field's kind by trying each property class in turn, then parses the text in that
// kind's form. A field is written only after its text has parsed; a kind not listed here returns
// false.
bool setValue(Property* p, const std::string& text, NamedResources& resources)
{
    if (auto* pointer = dynamic_cast<PropertyPointer*>(p)) {
        // References are resolved once every object exists.
        if (!isResource(p)) return false;
        if (text == "null") {
            pointer->setPointer(nullptr);
            return true;
        }
        std::string name;
        // An empty name is refused, since null is the way to write no resource. The length limit
        // is on the UTF-8 bytes, before they are widened.
        if (!unquote(text, name) || name.empty() || name.size() >= Packet::BUFFERSIZE) return false;
        ZeqBase* resource = resources.findOrAdd(utf8ToWide(name));
        if (!pointer->accepts(resource)) return false;
        pointer->setPointer(resource);
        return true;
    }
    long long n = 0;
    double real = 0.0;
    uint32_t word = 0;
    if (auto* e = dynamic_cast<PropertyEnumBase*>(p)) {
        if (!parseLong(text, INT_MIN, INT_MAX, n)) return false;
        e->setNumber(static_cast<int32_t>(n));
        return true;
    }
    if (auto* b = dynamic_cast<PropertyBool*>(p)) {
        if (text != "true" && text != "false") return false;
        *b->value = text == "true";
        return true;
    }
    if (auto* i = dynamic_cast<PropertyInt*>(p)) {
        if (!parseLong(text, INT_MIN, INT_MAX, n)) return false;
        *i->value = static_cast<int32_t>(n);
        return true;
    }
    if (auto* f = dynamic_cast<PropertyFloat*>(p)) {
        if (!parseReal(text, real)) return false;
        *f->value = static_cast<float>(real);
        return true;
    }
    if (auto* d = dynamic_cast<PropertyDouble*>(p)) {
        // The number goes through a float because the stream sends this double as 32 bits. So 0.1
        // is held as about 0.100000001490116, the value a file would give back.
        if (!parseReal(text, real)) return false;
        *d->value = static_cast<double>(static_cast<float>(real));
        return true;
    }
    if (auto* c = dynamic_cast<PropertyUColor*>(p)) {
        if (!parseHex(text, word)) return false;
        *c->value = word;
        return true;
    }
    if (auto* w = dynamic_cast<PropertyDWORD*>(p)) {
        if (!parseHex(text, word)) return false;
        *w->value = word;
        return true;
    }
    if (auto* s = dynamic_cast<PropertyUString*>(p)) {
        std::string value;
        if (!unquote(text, value) || value.size() >= Packet::BUFFERSIZE) return false;
        *s->value = utf8ToWide(value);
        return true;
    }
    // The count is read from the object as it stands now, so on a line the count's token must come
    // before the array's.
    if (auto* a = dynamic_cast<PropertyArray<float>*>(p)) return setArray(*a->arrayPointer, *a->countPointer, 1, text);
    if (auto* a = dynamic_cast<PropertyArray<V3>*>(p)) return setArray(*a->arrayPointer, *a->countPointer, 3, text);
    return false;
}

// A reference set aside until all lines are read, since it may name an object further down. It
// keeps the field's path, not its Leaf, because the Record that the Leaf came from lives only as
// long as one setFields call.
struct PendingReference {
    ZeqBase* object;
    std::string path;
    std::string value;
    int line;
};

} // namespace

bool parseText(const std::string& text, LevelGraph& graph, std::vector<std::string>& errors)
{
    // One entry of the chain of objects that the current line may be nested in, outermost first,
    // with the indent its line had.
    struct Open {
        size_t indent;
        ZeqBase* object;
    };
    std::vector<Open> stack;
    // The line each object was made on, for the errors found after the text has been read.
    std::vector<std::pair<ZeqBase*, int>> lineOf;
    std::map<std::string, ZeqBase*> labels;
    // Holds the UIDs given in the text and later the ones assigned, so references look up both in
    // the same way.
    std::map<int32_t, ZeqBase*> uids;
    std::vector<std::pair<EditorObject*, int>> withoutUid;
    std::vector<PendingReference> references;
    auto fail = [&](int line, const std::string& message) {
        errors.push_back("line " + std::to_string(line) + ": " + message);
    };
    // The name=value tokens from `next` on, into the object's fields; references wait until
    // every object exists.
    auto setFields = [&](ZeqBase* object, const std::vector<std::string>& tokens, size_t next, int lineNumber) {
        Record fields(object);
        for (; next < tokens.size(); ++next) {
            const std::string& token = tokens[next];
            // Only the first equals sign splits the token, so a quoted value may contain others.
            const size_t eq = token.find('=');
            if (eq == std::string::npos) {
                fail(lineNumber, "expected name=value, found " + token);
                continue;
            }
            const std::string path = token.substr(0, eq), value = token.substr(eq + 1);
            Leaf* leaf = fields.find(path);
            // An embedded list cannot be set by name=value; it is opened by a line of its own that
            // begins with a dot.
            if (!leaf || dynamic_cast<PropertySubObject*>(leaf->property)) {
                fail(lineNumber, "unknown property " + path + " of " + tokens[0]);
                continue;
            }
            // The path has been found on this object by now, which is why the later pass uses its
            // result of find without a null test.
            if (dynamic_cast<PropertyPointer*>(leaf->property) && !isResource(leaf->property)) {
                references.push_back({object, path, value, lineNumber});
                continue;
            }
            if (!setValue(leaf->property, value, graph.resources)) fail(lineNumber, "bad value " + token);
        }
        // An array whose count the line set must have its elements too.
        for (Leaf& leaf : fields.leaves) {
            // These defaults let every field that is not an array pass the test below.
            int32_t count = 0;
            bool bHeld = true;
            if (auto* a = dynamic_cast<PropertyArray<float>*>(leaf.property)) {
                count = *a->countPointer;
                bHeld = *a->arrayPointer != nullptr;
            } else if (auto* v = dynamic_cast<PropertyArray<V3>*>(leaf.property)) {
                count = *v->countPointer;
                bHeld = *v->arrayPointer != nullptr;
            }
            // A count of 0 needs no array. A line that sets a count of 3 and gives no elements
            // ends here, as does a negative count.
            if (count < 0 || (count > 0 && !bHeld))
                fail(lineNumber, leaf.path + " needs its " + std::to_string(count) + " elements");
        }
    };

    size_t start = 0;
    int lineNumber = 0;
    // A bad line is reported and skipped, and reading goes on, so one run lists the errors of the
    // whole text.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Blank and comment lines are counted too, so the numbers in errors match the text.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The comment, outside quotes.
        bool bQuote = false;
        // Follows the same quote and backslash rules as tokenize, so in label="a#1" # note the
        // first # stays and the line is cut at the second.
        for (size_t i = 0; i < line.size(); ++i) {
            if (bQuote && line[i] == '\\') {
                ++i;
                continue;
            }
            if (line[i] == '"') bQuote = !bQuote;
            if (!bQuote && line[i] == '#') {
                line.resize(i);
                break;
            }
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        // Past this point the line ends in a character other than a space, so tokenize gives at
        // least one token and tokens[0][0] exists.
        if (line.empty()) continue;
        size_t indent = 0;
        while (indent < line.size() && line[indent] == ' ')
            ++indent;
        // Refuses a tab anywhere in what is left of the line, strings included; one inside a
        // comment has already been cut away.
        if (line.find('\t') != std::string::npos) {
            fail(lineNumber, "a tab; indent with spaces");
            continue;
        }
        std::vector<std::string> tokens;
        if (!tokenize(line.substr(indent), tokens)) {
            fail(lineNumber, "a string without its closing quote");
            continue;
        }
        // Drops everything at this indent or deeper, which leaves the parent on top. After lines
        // at 0, 2 and 4, a line at 2 pops the 4 and the 2 and becomes a child of the object at 0.
        // Any deeper indent makes a child, not just two more spaces.
        while (!stack.empty() && stack.back().indent >= indent)
            stack.pop_back();
        if (tokens[0][0] == '.') {
            // An embedded list of the object above: what follows, deeper, is what it holds.
            const std::string path = tokens[0].substr(1);
            ZeqBase* owner = stack.empty() ? nullptr : stack.back().object;
            ZeqBase* list = nullptr;
            if (owner) {
                Record fields(owner);
                Leaf* leaf = fields.find(path);
                if (auto* sub = leaf ? dynamic_cast<PropertySubObject*>(leaf->property) : nullptr)
                    list = sub->subObject;
            }
            if (!list) {
                fail(lineNumber,
                     owner ? "no embedded list " + path + " in " + wideToUtf8(owner->getClass()->getReadableName())
                           : "an embedded list without its object above it");
                continue;
            }
            // The list goes on the stack so that deeper lines are added to it as children. It is
            // not put in graph.objects, because it was taken from its owner and not created here.
            stack.push_back({indent, list});
            setFields(list, tokens, 1, lineNumber);
            continue;
        }
        ClassRecord* record = findClass(tokens[0]);
        if (!record) {
            fail(lineNumber, "unknown class " + tokens[0]);
            continue;
        }
        // Tested before anything is created, so the text cannot make objects of other registered
        // classes.
        if (!LevelFile::isLevelClass(record)) {
            fail(lineNumber, "class " + tokens[0] + " is not a level class");
            continue;
        }
        ZeqBase* object = record->tryCreate<ZeqBase>();
        if (!object) {
            fail(lineNumber, "class " + tokens[0] + " cannot be made");
            continue;
        }
        // Handed to the graph at once, so the object is deleted with it even if the rest of the
        // line fails.
        graph.objects.push_back(object);
        lineOf.emplace_back(object, lineNumber);
        if (!stack.empty()) {
            // Asked before addChild; a refused object stays without a parent, and the error makes
            // the whole parse fail.
            if (!stack.back().object->mayAdopt(object)) {
                fail(lineNumber, "nested too deeply");
            } else {
                stack.back().object->addChild(object);
            }
        }
        stack.push_back({indent, object});

        auto* editor = dynamic_cast<EditorObject*>(object);
        size_t next = 1;
        // A second token without an equals sign is the object's name; with one it is already the
        // first property.
        if (next < tokens.size() && tokens[next].find('=') == std::string::npos) {
            const std::string& name = tokens[next++];
            long long uid = 0;
            if (editor) {
                if (!parseLong(name, INT_MIN, INT_MAX, uid)) {
                    fail(lineNumber, "editor objects are named by their UID, not " + name);
                } else if (!uids.emplace(static_cast<int32_t>(uid), object).second) {
                    fail(lineNumber, "uid " + name + " used twice");
                } else {
                    editor->editorObjectUID = static_cast<int32_t>(uid);
                }
            } else if (!isLabel(name)) {
                fail(lineNumber, "bad label " + name);
            } else if (!labels.emplace(name, object).second) {
                fail(lineNumber, "label " + name + " used twice");
            }
        } else if (editor) {
            withoutUid.emplace_back(editor, lineNumber);
        }
        setFields(object, tokens, next, lineNumber);
    }

    // UIDs for the editor objects that have none: above every UID of the text.
    int32_t nextUid = 0;
    // With UIDs 3 and 7 in the text the next is 8; with none, or only negative ones, it is 0.
    // INT_MAX is kept as it is, since adding 1 would overflow.
    for (auto& [uid, object] : uids)
        nextUid = std::max(nextUid, uid == INT_MAX ? uid : uid + 1);
    // Numbers are handed out in the order of the lines, so the same text gives the same UIDs each
    // time.
    for (auto& [editor, line] : withoutUid) {
        editor->editorObjectUID = nextUid;
        uids.emplace(nextUid, editor);
        if (nextUid < INT_MAX) ++nextUid;
    }

    for (PendingReference& r : references) {
        ZeqBase* target = nullptr;
        // Nothing to look up: target stays null and goes on to the checks below like any other.
        if (r.value == "null") {
        } else if (r.value.size() > 1 && r.value[0] == '@') {
            long long uid = 0;
            auto found =
                parseLong(r.value.substr(1), INT_MIN, INT_MAX, uid) ? uids.find(static_cast<int32_t>(uid)) : uids.end();
            if (found == uids.end()) {
                fail(r.line, r.value + ": no object holds that uid");
                continue;
            }
            target = found->second;
        } else if (auto found = labels.find(r.value); found != labels.end()) {
            target = found->second;
        } else {
            fail(r.line, "no object is labelled " + r.value);
            continue;
        }
        Record fields(r.object);
        auto* pointer = static_cast<PropertyPointer*>(fields.find(r.path)->property);
        // The class can be checked only now that the target is known; setting the pointer without
        // it could leave a field holding an object of the wrong class.
        if (!pointer->accepts(target)) {
            fail(r.line, "bad value " + r.path + "=" + r.value + ": the object is of another class");
            continue;
        }
        pointer->setPointer(target);
    }

    if (graph.objects.empty()) {
        errors.push_back("line 1: no object");
        return false;
    }
    graph.root = graph.objects.front();
    // With errors, references may be unset and objects unattached, so the walk below would only
    // add misleading reports.
    if (!errors.empty()) return false;
    // Everything must be reached from the first object, or the file would lose it.
    std::set<ZeqBase*> reached;
    // A work list with a set of visited objects: references may form cycles, and an object reached
    // twice is expanded once. Null pointers are pushed as well and dropped when taken off.
    std::vector<ZeqBase*> work{graph.root};
    while (!work.empty()) {
        ZeqBase* o = work.back();
        work.pop_back();
        if (!o || !reached.insert(o).second) continue;
        Record fields(o);
        for (Leaf& leaf : fields.leaves)
            if (auto* p = dynamic_cast<PropertyPointer*>(leaf.property); p && !isResource(p))
                work.push_back(p->getPointer());
            else if (auto* sub = dynamic_cast<PropertySubObject*>(leaf.property))
                work.push_back(sub->subObject);
        // Children marked bNoSerialize are not followed, so an object held only through one of
        // them counts as not reached.
        for (ZeqBase* c = o->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (!c->bNoSerialize) work.push_back(c);
    }
    for (auto& [object, line] : lineOf)
        if (!reached.count(object)) fail(line, "not reached from the first object: the file would not hold it");
    return errors.empty();
}

} // namespace leveltext
