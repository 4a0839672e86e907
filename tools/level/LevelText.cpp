// The level file's text form: printing a graph, parsing text into one, and the file's bytes.
#include "tools/level/LevelText.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyArray.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyContainer.h"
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
#include "engine/media/images/Quad.h"
#include "game/level/model/EditorObject.h"
#include "game/level/model/LevelFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace leveltext
{

namespace
{

// encodeValue's scratch packets are plain Packets, so both flags are spelled out for them; the
// ObjectPackets further down are given PACKET_FILEFORM alone.
constexpr int32_t FILE_FLAGS = PACKET_OBJECTS | PACKET_FILEFORM;

// A field of a record as the text shows it.
struct Leaf {
    // Dotted path from the object's record down through its groups; it is also the name that
    // stands before the "=" in the text.
    std::string path;
    // Borrowed from the container that Record holds, so a Leaf must not outlive its Record.
    Property* property;
};

// Flattens a property tree depth first: a group lends its path as a prefix and gets no leaf of its
// own. The leaves keep the record's order, which matters for arrays, whose count comes before
// them.
void collectLeaves(PropertyContainer* container, const std::string& prefix, std::vector<Leaf>& out)
{
    int index = 0;
    // The index advances in the loop header, so skipped properties are counted too: if the second
    // of three unnamed properties is left out, the third is still called 2.
    for (ChildIterator it(container); !it.bDone; it.next(), ++index) {
        auto* property = it.get<Property>();
        // As the record is written: these never travel in a file.
        if (property->flags & (PROP_NO_NETWORK | PROP_NO_OBJECTPACKET)) continue;
        // A call's arguments have no names: they go by their place (resizeTerrain.0).
        const std::string name = property->name.empty() ? std::to_string(index) : wideToUtf8(property->name);
        const std::string path = (prefix.empty() ? "" : prefix + ".") + name;
        if (auto* group = dynamic_cast<PropertyContainer*>(property))
            collectLeaves(group, path, out);
        else
            out.push_back({path, property});
    }
}

// The properties of an object, kept alive with the container they came from.
struct Record {
    // Writing through a leaf's value pointer changes the object itself, so the parser can set
    // fields through a short-lived Record. The object has to stay alive as long as the Record
    // does.
    explicit Record(ZeqBase* object) : container(object->getProperties())
    {
        collectLeaves(container.get(), "", leaves);
        // With this leaf gone, the printer shows the UID once, as the line's name, and the parser
        // refuses editorObjectUID=5 as an unknown property.
        const bool bEditor = dynamic_cast<EditorObject*>(object) != nullptr;
        // An editor object's UID is the line's name.
        if (bEditor) std::erase_if(leaves, [](const Leaf& leaf) { return leaf.path == "editorObjectUID"; });
    }
    // Null when the path names a group, a field kept out of files, or nothing at all. The pointer
    // goes into `leaves`, so it ends with the Record.
    Leaf* find(const std::string& path)
    {
        for (Leaf& leaf : leaves)
            if (leaf.path == path) return &leaf;
        return nullptr;
    }
    // Owns the properties the leaves point at. Dropping it early would leave those pointers
    // dangling.
    std::unique_ptr<PropertyContainer> container;
    std::vector<Leaf> leaves;
};

// Tells the two uses of PropertyPointer apart: a resource appears in the text as a quoted name,
// while other pointers are references to objects of the graph.
bool isResource(const Property* p)
{
    return (p->flags & PROP_RESOURCE) != 0;
}

// The bytes a plain value writes; pointers compare by what they point at instead.
std::string encodeValue(Property* p)
{
    // Comparing encoded bytes means two values count as equal when the file form cannot tell them
    // apart, even if they differ in memory.
    Packet packet(FILE_FLAGS, 4096);
    // Long strings skip the fixed-size packet and are compared as text. At the 3 bytes per
    // character that writeFile reckons with, 1000 characters take 3000 bytes, which fits in 4096.
    if (auto* s = dynamic_cast<PropertyUString*>(p); s && s->value->size() > 1000)
        return "long:" + wideToUtf8(*s->value);
    p->netSerializeProperty(packet);
    return std::string(reinterpret_cast<const char*>(packet.data()), static_cast<size_t>(packet.getLength()));
}

std::string formatReal(const char* format, double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// The fewest significant digits that `same` accepts, written without an exponent unless the
// number is very large or very small.
template <class Same> std::string shortest(double v, Same same)
{
    // Tries one digit, then two, and so on, reading each attempt back. The float nearest 0.1 is
    // 0.100000001 as a double, yet "1e-01" already reads back to the same float, so one digit is
    // enough. Seventeen digits identify any finite double, hence the limit.
    for (int digits = 1; digits <= 17; ++digits) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, v);
        if (!same(std::strtod(buffer, nullptr))) continue;
        // The exponent is taken from the rounded text and not from v, because rounding can raise
        // it: 9.96 at two digits becomes 1.0e+01, with exponent 1.
        const char* e = std::strchr(buffer, 'e');
        const int exponent = e ? std::atoi(e + 1) : 0;
        // Infinities and NaNs have no exponent to lay out, so they go to %g as well, which prints
        // them as words.
        if (!std::isfinite(v) || exponent < -5 || exponent > 16) {
            std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
            return buffer;
        }
        // Decimals still needed after the point: 0.05 is 5e-02 with one digit, so 1 - 1 + 2 = 2
        // decimals. For 1500 (1.5e+03, two digits) the sum is -2, and max makes it 0.
        std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, digits - 1 - exponent), v);
        return buffer;
    }
    // A finite value has matched by 17 digits, so this is left for cases such as a NaN whose exact
    // bits do not survive the trip through text.
    return formatReal("%.17g", v);
}

// Gives the shortest text that reads back to the same stored value. With bHalf the test is made on
// the 16-bit form, so the text may be shorter than the full float would need.
std::string floatText(float v, bool bHalf)
{
    if (bHalf) {
        const uint16_t word = Packet::floatToHalf(v);
        return shortest(v, [&](double parsed) { return Packet::floatToHalf(static_cast<float>(parsed)) == word; });
    }
    // Bits are compared instead of values so that -0 stays apart from 0, and so that a NaN, which
    // is unequal to itself, can still match.
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return shortest(v, [&](double parsed) {
        const float f = static_cast<float>(parsed);
        uint32_t b = 0;
        std::memcpy(&b, &f, 4);
        return b == bits;
    });
}

// The inverse of unquote. A newline has to be escaped because parseText cuts the text into lines
// before it looks at quotes; quotes and backslashes are escaped so that tokenize finds the true
// end of the string.
std::string quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Prints one graph in three passes: find the embedded lists, label the referenced objects, then
// write the lines. The order matters, since labels are built from the lists' owners and a line may
// refer to an object printed further down. The maps and the text are not reset, so a Printer
// serves for one run.
class Printer
{
public:
    explicit Printer(LevelGraph& g) : graph(g) {}

    // On failure `error` is set and `text` keeps what it held, because the lines gather in `out`
    // until the last pass has succeeded.
    bool run(std::string& text, std::string& error)
    {
        // The embedded lists and whose they are, for the labels of what they hold.
        for (ZeqBase* object : graph.objects) {
            Record record(object);
            for (Leaf& leaf : record.leaves)
                if (auto* sub = dynamic_cast<PropertySubObject*>(leaf.property))
                    embedded[sub->subObject] = {object, leaf.path};
        }
        // Labels for the objects that references name and that have no UID.
        for (ZeqBase* object : graph.objects) {
            Record record(object);
            for (Leaf& leaf : record.leaves) {
                auto* pointer = dynamic_cast<PropertyPointer*>(leaf.property);
                if (!pointer || isResource(pointer)) continue;
                ZeqBase* target = pointer->getPointer();
                // Editor objects are referred to by UID and need no label. For the others the
                // first reference found decides the label, and later ones reuse it.
                if (!target || dynamic_cast<EditorObject*>(target) || labels.count(target)) continue;
                labels[target] = freshLabel(labelBase(target, leaf.path));
            }
        }
        // Starts from objects without a parent; printObject reaches the rest through their parents
        // and embedded lists, so nothing is printed twice.
        for (ZeqBase* object : graph.objects)
            if (!object->parent && !printObject(object, 0, error)) return false;
        text = out;
        return true;
    }

private:
    // An object of an embedded list is named after the list's owner and its place in the list
    // ("vertices_10_0": the first of the vertices of @10); any other after the first reference.
    std::string labelBase(ZeqBase* target, const std::string& path)
    {
        // The parent is looked up among the embedded lists, so this depends on the first pass of
        // run being complete. A target outside such a list takes the path of the field that refers
        // to it.
        auto found = target->parent ? embedded.find(static_cast<ZeqBase*>(target->parent)) : embedded.end();
        if (found == embedded.end()) return path;
        const auto& [owner, list] = found->second;
        int index = 0;
        for (BasicLink* c = target->parent->firstChild; c && c != target; c = c->next)
            ++index;
        // Stays empty when the owner is neither an editor object nor labelled so far. The base
        // then reads like "vertices__0", and freshLabel keeps it from clashing with another.
        std::string ownerName;
        if (auto* e = dynamic_cast<EditorObject*>(owner))
            ownerName = std::to_string(e->editorObjectUID);
        else if (auto l = labels.find(owner); l != labels.end())
            ownerName = l->second;
        return list + "_" + ownerName + "_" + std::to_string(index);
    }

    // Turns a base into an unused name that can stand as a label in the text.
    std::string freshLabel(const std::string& path)
    {
        std::string base = path;
        // A base ending in brackets is cut down to what they enclose: "a[b]" becomes "b".
        if (auto open = base.find('['); open != std::string::npos && base.back() == ']')
            base = base.substr(open + 1, base.size() - open - 2);
        // Dots go too, so the path resizeTerrain.0 gives the label resizeTerrain_0.
        for (char& c : base)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
        // isLabel wants a letter or underscore first, and "null" already means no object, so these
        // bases get a leading underscore.
        if (base.empty() || std::isdigit(static_cast<unsigned char>(base[0])) || base == "null") base = "_" + base;
        std::string label = base;
        // Repeats are numbered from 2: target, target_2, target_3.
        for (int n = 2; usedLabels.count(label); ++n)
            label = base + "_" + std::to_string(n);
        usedLabels.insert(label);
        return label;
    }

    // The text of a reference as parseText resolves it: null, @UID or a label. The lookup in
    // `labels` relies on the labelling pass having run.
    std::string reference(ZeqBase* target)
    {
        if (!target) return "null";
        if (auto* e = dynamic_cast<EditorObject*>(target)) return "@" + std::to_string(e->editorObjectUID);
        return labels[target];
    }

    // The value's text; empty when the kind has no text form.
    std::string valueText(Property* p)
    {
        // The first matching kind wins, here and in setValue, which tests in the same order. Keep
        // the two in step, or text printed as one kind would be parsed as another.
        if (auto* pointer = dynamic_cast<PropertyPointer*>(p)) {
            ZeqBase* target = pointer->getPointer();
            if (!isResource(p)) return reference(target);
            if (!target) return "null";
            return quoted(wideToUtf8(graph.resources.findName(target)));
        }
        if (auto* e = dynamic_cast<PropertyEnumBase*>(p)) return std::to_string(e->getNumber());
        if (auto* b = dynamic_cast<PropertyBool*>(p)) return *b->value ? "true" : "false";
        if (auto* i = dynamic_cast<PropertyInt*>(p)) return std::to_string(*i->value);
        if (auto* f = dynamic_cast<PropertyFloat*>(p)) return floatText(*f->value, (p->flags & PROP_HALF) != 0);
        // A double is printed at float precision, and setValue narrows it the same way when
        // reading.
        if (auto* d = dynamic_cast<PropertyDouble*>(p))
            return floatText(static_cast<float>(*d->value), (p->flags & PROP_HALF) != 0);
        if (auto* c = dynamic_cast<PropertyUColor*>(p)) return hex(*c->value);
        if (auto* w = dynamic_cast<PropertyDWORD*>(p)) return hex(*w->value);
        if (auto* s = dynamic_cast<PropertyUString*>(p)) return quoted(wideToUtf8(*s->value));
        if (auto* a = dynamic_cast<PropertyArray<float>*>(p)) return arrayText(*a->arrayPointer, *a->countPointer);
        // Treats the vectors as a flat run of floats, which requires V3 to be exactly three packed
        // floats. Two vectors give six numbers.
        if (auto* a = dynamic_cast<PropertyArray<V3>*>(p))
            return arrayText(reinterpret_cast<const float*>(*a->arrayPointer), *a->countPointer * 3);
        // No supported value looks like this: an empty string prints as a pair of quotes and an
        // empty array as "none".
        return "";
    }

    // An array's elements (a vector's three components each) separated by commas; "none" for none.
    static std::string arrayText(const float* values, int32_t count)
    {
        if (count <= 0 || !values) return "none";
        std::string out;
        // No spaces between the elements, since tokenize would split the value there.
        for (int32_t i = 0; i < count; ++i)
            out += (i ? "," : "") + floatText(values[i], false);
        return out;
    }

    // Pads to eight digits, so 255 prints as 0x000000ff; parseHex accepts shorter forms too.
    static std::string hex(uint32_t v)
    {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%08x", v);
        return buffer;
    }

    // Two new objects of the class: what a line leaves out, and which fields differ between them.
    struct Defaults {
        // Either may be null when the class cannot create an object; appendFields then has nothing
        // to compare with and shows the fields in full.
        std::unique_ptr<ZeqBase> a, b;
    };
    // Keeps one pair for each class. printObject holds the returned reference while its recursion
    // adds other classes, which works because inserting into a std::map does not move existing
    // entries.
    Defaults& defaultsOf(const ClassRecord* record)
    {
        Defaults& d = defaults[record];
        if (!d.a) {
            d.a.reset(record->tryCreate<ZeqBase>());
            d.b.reset(record->tryCreate<ZeqBase>());
        }
        return d;
    }

    // " name=value" for each field of the object that differs from new objects' (or between new
    // objects); embedded lists are left to the caller, by path.
    bool appendFields(ZeqBase* object, ZeqBase* newA, ZeqBase* newB, std::string& line,
                      std::vector<std::pair<std::string, ZeqBase*>>& lists, std::string& error)
    {
        Record own(object);
        std::unique_ptr<Record> first(newA ? new Record(newA) : nullptr);
        std::unique_ptr<Record> second(newB ? new Record(newB) : nullptr);
        for (Leaf& leaf : own.leaves) {
            if (auto* sub = dynamic_cast<PropertySubObject*>(leaf.property)) {
                lists.emplace_back(leaf.path, sub->subObject);
                continue;
            }
            // Worked out before the comparison with the new objects, so a field without a text
            // form stops the printing even when it holds its default.
            const std::string value = valueText(leaf.property);
            if (value.empty()) {
                error = "field " + leaf.path + " of " + wideToUtf8(object->getClass()->getReadableName()) +
                        " has no text form";
                return false;
            }
            // Stays true when a new object is missing or lacks this path: without a known default
            // the value has to be written.
            bool bShow = true;
            Leaf* l1 = first ? first->find(leaf.path) : nullptr;
            Leaf* l2 = second ? second->find(leaf.path) : nullptr;
            if (l1 && l2) {
                if (dynamic_cast<PropertyPointer*>(leaf.property)) {
                    auto* p1 = static_cast<PropertyPointer*>(l1->property);
                    auto* p2 = static_cast<PropertyPointer*>(l2->property);
                    const bool bVaries = p1->getPointer() != p2->getPointer();
                    // A pointer is left out only when it is null here and in both new objects.
                    // Null is still printed where a new object starts with something, so that the
                    // parser clears it.
                    bShow = bVaries || static_cast<PropertyPointer*>(leaf.property)->getPointer() || p1->getPointer();
                } else {
                    const std::string d1 = encodeValue(l1->property);
                    // Left out only when all three encodings agree. If the new objects hold 5 and
                    // 6, a 5 is printed as well, since the object the parser creates might start
                    // with another number.
                    bShow = d1 != encodeValue(l2->property) || d1 != encodeValue(leaf.property);
                }
            }
            if (bShow) line += " " + leaf.path + "=" + value;
        }
        return true;
    }

    // The embedded list at `path` of an object, or none.
    static ZeqBase* embeddedOf(ZeqBase* object, const std::string& path)
    {
        // Null in gives null out, so a list whose owner could not be created is printed without
        // defaults. The list belongs to the object and not to the Record, so it may be returned
        // after the Record is gone.
        if (!object) return nullptr;
        Record record(object);
        Leaf* leaf = record.find(path);
        auto* sub = leaf ? dynamic_cast<PropertySubObject*>(leaf->property) : nullptr;
        return sub ? sub->subObject : nullptr;
    }

    // Writes the object's line, then its embedded lists, then its children. Indentation carries
    // the structure: for an object at depth 1 (two spaces), list headers and children sit at four
    // spaces and what a list holds at six. parseText rebuilds the nesting from this alone.
    bool printObject(ZeqBase* object, int depth, std::string& error)
    {
        const ClassRecord* record = object->getClass();
        std::string line(static_cast<size_t>(depth) * 2, ' ');
        line += wideToUtf8(record->getReadableName());
        // An object that is neither an editor object nor the target of a reference gets no name;
        // the parser needs none for it.
        if (auto* e = dynamic_cast<EditorObject*>(object))
            line += " " + std::to_string(e->editorObjectUID);
        else if (auto found = labels.find(object); found != labels.end())
            line += " " + found->second;
        Defaults& d = defaultsOf(record);
        std::vector<std::pair<std::string, ZeqBase*>> lists;
        if (!appendFields(object, d.a.get(), d.b.get(), line, lists, error)) return false;
        out += line + "\n";
        // Each embedded list that holds anything, as a line of its own with what it holds below.
        for (auto& [path, list] : lists) {
            // The leading dot tells parseText that the line opens a list of the object above
            // instead of creating a new object.
            std::string head = std::string(static_cast<size_t>(depth + 1) * 2, ' ') + "." + path;
            // Remembered to see afterwards whether appendFields added anything to the header.
            const size_t bare = head.size();
            std::vector<std::pair<std::string, ZeqBase*>> nested;
            if (!appendFields(list, embeddedOf(d.a.get(), path), embeddedOf(d.b.get(), path), head, nested, error))
                return false;
            // The text form goes one list deep: a list that itself embeds a list is reported as an
            // error, not dropped silently.
            if (!nested.empty()) {
                error = "field " + path + "." + nested.front().first + " has no text form";
                return false;
            }
            // An empty list with default fields needs no line, because the parser's new object
            // already comes with that list.
            if (head.size() == bare && !list->firstChild) continue;
            out += head + "\n";
            for (ZeqBase* child = list->getFirstChild(); child; child = static_cast<ZeqBase*>(child->next))
                if (!printObject(child, depth + 2, error)) return false;
        }
        // Children the file leaves out (an object's own working parts) have no line either.
        for (ZeqBase* child = object->getFirstChild(); child; child = static_cast<ZeqBase*>(child->next))
            if (!child->bNoSerialize && !printObject(child, depth + 1, error)) return false;
        return true;
    }

    // Held by reference, so the graph must outlive the printer.
    LevelGraph& graph;
    std::string out;
    // Labels of referenced objects that are not editor objects, filled by the second pass and read
    // while printing.
    std::map<ZeqBase*, std::string> labels;
    // The labels already given out. UIDs need no place here, since references to them start with
    // "@".
    std::set<std::string> usedLabels;
    std::map<const ClassRecord*, Defaults> defaults;
    // Each embedded list's owner and its path there.
    std::map<ZeqBase*, std::pair<ZeqBase*, std::string>> embedded;
};

// ---- Parsing ----

ClassRecord* findClass(const std::string& name)
{
    // Accepts the readable name, which the printer writes, or the class's own name. The first
    // record that matches wins, and null means there is none.
    const UString wide = utf8ToWide(name);
    for (ClassRecord* r = RuntimeClassManager::getInstance()->firstRecord; r; r = r->next)
        if (r->getReadableName() == wide || r->getName() == wide) return r;
    return nullptr;
}

// Splits a line into tokens at spaces outside double quotes; false on an open quote.
bool tokenize(const std::string& s, std::vector<std::string>& tokens)
{
    // Quotes and escapes stay in the tokens for unquote to resolve, so name="a b" comes out as one
    // token. Runs of spaces produce no empty tokens.
    std::string token;
    bool bQuote = false, bToken = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (bQuote) {
            token += c;
            // Takes the escaped character along with its backslash, so that \" does not end the
            // string.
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

// Reverses quoted and refuses whatever quoted would not produce: a bare quote inside or an unknown
// escape. On false, `out` may hold part of the string.
bool unquote(const std::string& s, std::string& out)
{
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    out.clear();
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        if (c == '\\') {
            // The character after the backslash must not be the closing quote. In the four
            // characters "a\" the backslash is at 2, and 2 + 2 reaches the size, so the string is
            // refused.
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

// The whole text must be a number within lo..hi. Use `value` only after true, as it is written on
// failure too.
bool parseLong(const std::string& s, long long lo, long long hi, long long& value, int base = 10)
{
    // strtoll stops at once on an empty text and leaves `end` at its terminator, which would pass
    // below as 0.
    if (s.empty()) return false;
    // strtoll sets errno on overflow but does not clear it, so an older error would otherwise be
    // taken for this one.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(s.c_str(), &end, base);
    return errno == 0 && end && *end == 0 && value >= lo && value <= hi;
}

bool parseHex(const std::string& s, uint32_t& value)
{
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
    long long v = 0;
    // The upper bound rejects 0x1ffffffff instead of cutting it down to 32 bits.
    if (!parseLong(s.substr(2), 0, 0xFFFFFFFFll, v, 16)) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// The whole text must be a number, so 1.5x fails. strtod would skip leading white space, hence the
// test before it. It also reads inf and nan, which floatText can produce.
bool parseReal(const std::string& s, double& value)
{
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    return end && *end == 0;
}

// A label cannot begin with a digit or "@", so it is not confused with a UID, and it contains no
// "=", by which parseText tells a name from a field.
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
    std::vector<float> values;
    if (text != "none") {
        size_t start = 0;
        // With <=, a trailing comma leads to one more, empty element, which parseReal refuses:
        // "1,2," is an error and not two elements.
        while (start <= text.size()) {
            size_t comma = text.find(',', start);
            if (comma == std::string::npos) comma = text.size();
            double real = 0.0;
            if (!parseReal(text.substr(start, comma - start), real)) return false;
            values.push_back(static_cast<float>(real));
            start = comma + 1;
        }
    }
    // Checked before the old array is touched, so a wrong count leaves the field as it was. Two
    // vectors at width 3 need exactly six numbers.
    if (count < 0 || values.size() != static_cast<size_t>(count) * static_cast<size_t>(width)) return false;
    // The field owns its array, so the old one must have come from new[], and the new one is
    // handed over the same way.
    delete[] array;
    array = new T[static_cast<size_t>(count)];
    // Copies raw floats, so T has to be exactly `width` packed floats.
    if (!values.empty()) std::memcpy(static_cast<void*>(array), values.data(), values.size() * sizeof(float));
    return true;
}

// Returns false before writing, so a refused text leaves the field unchanged.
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
        // The length limit applies to resource names and strings alike; writeFile reckons with at
        // most this much for a resource's name.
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
        // Goes through float, to match the precision valueText prints.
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
    // The count is read from the object as it stands now, and fields are set from left to right,
    // so the line must give the count before the elements.
    if (auto* a = dynamic_cast<PropertyArray<float>*>(p)) return setArray(*a->arrayPointer, *a->countPointer, 1, text);
    if (auto* a = dynamic_cast<PropertyArray<V3>*>(p)) return setArray(*a->arrayPointer, *a->countPointer, 3, text);
    return false;
}

// A reference waiting for its target. It keeps the path and not the Leaf, because the Record it
// was found in is gone by the time references are resolved.
struct PendingReference {
    ZeqBase* object;
    std::string path;
    std::string value;
    // Line of the text that held the reference, for the error message.
    int line;
};

} // namespace

NamedResources::~NamedResources()
{
    for (ZeqBase* r : owned)
        delete r;
}

ZeqBase* NamedResources::findOrAdd(const UString& name)
{
    if (ZeqBase* found = find(false, name)) return found;
    // A quad stands in for every kind of skin a field may ask for.
    auto* standIn = new Quad;
    owned.push_back(standIn);
    addResource(standIn, name);
    return standIn;
}

LevelPacket::LevelPacket(NamedResources& n) : ObjectPacket(PACKET_FILEFORM, -1), names(n)
{
    // Set in the body because pResources belongs to the base class and cannot be in the
    // initializer list.
    pResources = &names;
}

// The size is narrowed to 32 bits here, so the caller checks it first, as readFile does.
LevelPacket::LevelPacket(NamedResources& n, const std::vector<uint8_t>& bytes)
    : ObjectPacket(PACKET_FILEFORM, bytes.data(), static_cast<int32_t>(bytes.size())), names(n)
{
    pResources = &names;
    bFromFile = true;
}

LevelGraph::~LevelGraph()
{
    // The tops of the trees first, before any goes: deleting one takes its whole tree with it.
    std::vector<ZeqBase*> tops;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (!(*it)->parent) tops.push_back(*it);
    for (ZeqBase* top : tops)
        delete top;
}

// Fills the graph from the bytes. When trailing data is the error, the graph already holds the
// root and the objects, and its destructor frees them.
bool readFile(const std::vector<uint8_t>& bytes, LevelGraph& graph, std::string& error)
{
    // Packet sizes and offsets are 32-bit, so a larger file could not be addressed.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = "the file is too large";
        return false;
    }
    LevelPacket packet(graph.resources, bytes);
    UString reason;
    graph.root = LevelFile::readGraph(packet, reason);
    if (!graph.root) {
        error = wideToUtf8(reason);
        return false;
    }
    graph.objects = packet.getReadObjects();
    // The objects must use up the file exactly: if the last one ends at 990 of 1000 bytes, the
    // error names byte 990.
    if (packet.offset() != static_cast<int32_t>(bytes.size())) {
        error = "byte " + std::to_string(packet.offset()) + ": data after the level's last object";
        return false;
    }
    return true;
}

// Adds up an estimate of the size, then writes from the root, following its links. What the root
// does not lead to is not written.
std::vector<uint8_t> writeFile(LevelGraph& graph)
{
    // Room for every object's record: a packet never grows.
    size_t room = 1 << 20;
    // An object with ten fields, one of them a 20-character string, and no children adds 64 + 160
    // + 60 = 284 bytes to the starting megabyte.
    for (ZeqBase* object : graph.objects) {
        Record record(object);
        room += 64 + record.leaves.size() * 16;
        for (Leaf& leaf : record.leaves)
            if (auto* s = dynamic_cast<PropertyUString*>(leaf.property))
                room += s->value->size() * 3;
            else if (isResource(leaf.property))
                room += Packet::BUFFERSIZE + 8;
        for (BasicLink* c = object->firstChild; c; c = c->next)
            room += 8;
    }
    // The cap keeps the cast to int32_t from overflowing.
    ObjectPacket sized(PACKET_FILEFORM, static_cast<int32_t>(std::min<size_t>(room, INT32_MAX / 2)));
    sized.pResources = &graph.resources;
    // Passed through a local copy, so graph.root stays as it is whatever the call does to its
    // argument.
    ZeqBase* root = graph.root;
    sized.doPointer2(root);
    // Copies the bytes written, not the whole room.
    return std::vector<uint8_t>(sized.data(), sized.data() + sized.getLength());
}

// A new Printer for each call, so labels are numbered afresh.
bool printText(LevelGraph& graph, std::string& text, std::string& error)
{
    return Printer(graph).run(text, error);
}

// The index of the first differing byte, or -1 when the two are equal. When one is a prefix of the
// other it is the shorter length: {1,2} against {1,2,3} gives 2.
int64_t firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<int64_t>(i);
    return a.size() == b.size() ? -1 : static_cast<int64_t>(n);
}

// Creates the objects line by line, then gives out missing UIDs, resolves references, and checks
// that the root reaches everything. A bad line is reported and parsing goes on, so one call can
// list several errors. On false the graph keeps the objects made so far and frees them with
// itself.
bool parseText(const std::string& text, LevelGraph& graph, std::vector<std::string>& errors)
{
    // A line that deeper lines below may still attach to: an object or an embedded list.
    struct Open {
        size_t indent;
        ZeqBase* object;
    };
    // Indents grow strictly from bottom to top, because a line first removes those at its own
    // depth or deeper.
    std::vector<Open> stack;
    // Where each object was created, for the reachability errors at the end.
    std::vector<std::pair<ZeqBase*, int>> lineOf;
    std::map<std::string, ZeqBase*> labels;
    // UIDs seen in the text, and later the ones given out, so that "@" references find both.
    std::map<int32_t, ZeqBase*> uids;
    std::vector<std::pair<EditorObject*, int>> withoutUid;
    std::vector<PendingReference> references;
    auto fail = [&](int line, const std::string& message) {
        errors.push_back("line " + std::to_string(line) + ": " + message);
    };
    // The name=value tokens from `next` on, into the object's fields; references wait until
    // every object exists.
    auto setFields = [&](ZeqBase* object, const std::vector<std::string>& tokens, size_t next, int lineNumber) {
        // One Record serves the whole line and writes straight into the object.
        Record fields(object);
        for (; next < tokens.size(); ++next) {
            const std::string& token = tokens[next];
            // Split at the first "=", so a value may contain more of them.
            const size_t eq = token.find('=');
            if (eq == std::string::npos) {
                fail(lineNumber, "expected name=value, found " + token);
                continue;
            }
            const std::string path = token.substr(0, eq), value = token.substr(eq + 1);
            Leaf* leaf = fields.find(path);
            if (!leaf || dynamic_cast<PropertySubObject*>(leaf->property)) {
                fail(lineNumber, "unknown property " + path + " of " + tokens[0]);
                continue;
            }
            // The target may stand further down in the text, so the reference is queued for the
            // end.
            if (dynamic_cast<PropertyPointer*>(leaf->property) && !isResource(leaf->property)) {
                references.push_back({object, path, value, lineNumber});
                continue;
            }
            if (!setValue(leaf->property, value, graph.resources)) fail(lineNumber, "bad value " + token);
        }
        // An array whose count the line set must have its elements too.
        for (Leaf& leaf : fields.leaves) {
            // Stays 0 for fields that are not arrays, which then pass the test below. A line that
            // sets a count of 3 on a new object without an array, and gives no elements, fails it.
            int32_t count = 0;
            bool bHeld = true;
            if (auto* a = dynamic_cast<PropertyArray<float>*>(leaf.property)) {
                count = *a->countPointer;
                bHeld = *a->arrayPointer != nullptr;
            } else if (auto* v = dynamic_cast<PropertyArray<V3>*>(leaf.property)) {
                count = *v->countPointer;
                bHeld = *v->arrayPointer != nullptr;
            }
            if (count < 0 || (count > 0 && !bHeld))
                fail(lineNumber, leaf.path + " needs its " + std::to_string(count) + " elements");
        }
    };

    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Accepts files with Windows line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The comment, outside quotes.
        bool bQuote = false;
        // Follows quotes and escapes as tokenize does, so that a "#" inside a string is kept:
        // name="a#b" # note loses only the note.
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
        // Blank and comment lines end here, before the stack is touched, so their indentation does
        // not close anything.
        if (line.empty()) continue;
        size_t indent = 0;
        while (indent < line.size() && line[indent] == ' ')
            ++indent;
        // Tested after the comment is cut, so tabs are allowed there.
        if (line.find('\t') != std::string::npos) {
            fail(lineNumber, "a tab; indent with spaces");
            continue;
        }
        std::vector<std::string> tokens;
        if (!tokenize(line.substr(indent), tokens)) {
            fail(lineNumber, "a string without its closing quote");
            continue;
        }
        // What remains on top is the parent. With 0, 2 and 4 open, a line at 2 closes 4 and 2 and
        // goes under 0. The steps need not be two spaces; deeper is enough.
        while (!stack.empty() && stack.back().indent >= indent)
            stack.pop_back();
        // There is a first token, because the line is not blank and its trailing spaces are gone.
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
            // Opened like an object, so deeper lines join the list through the same addChild
            // below.
            stack.push_back({indent, list});
            setFields(list, tokens, 1, lineNumber);
            continue;
        }
        ClassRecord* record = findClass(tokens[0]);
        if (!record) {
            fail(lineNumber, "unknown class " + tokens[0]);
            continue;
        }
        if (!LevelFile::isLevelClass(record)) {
            fail(lineNumber, "class " + tokens[0] + " is not a level class");
            continue;
        }
        ZeqBase* object = record->tryCreate<ZeqBase>();
        if (!object) {
            fail(lineNumber, "class " + tokens[0] + " cannot be made");
            continue;
        }
        // Registered before anything else can fail, so the graph's destructor frees it even when
        // the line turns out bad.
        graph.objects.push_back(object);
        lineOf.emplace_back(object, lineNumber);
        if (!stack.empty()) {
            // A refused object stays without a parent. It is still opened below, so the lines
            // under it are checked too.
            if (!stack.back().object->mayAdopt(object)) {
                fail(lineNumber, "nested too deeply");
            } else {
                stack.back().object->addChild(object);
            }
        }
        stack.push_back({indent, object});

        auto* editor = dynamic_cast<EditorObject*>(object);
        size_t next = 1;
        // The name is optional: a second token without "=" is taken as a UID or label, and
        // otherwise the fields start there.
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
            // Numbered after the last line, when the UIDs used in the text are known.
            withoutUid.emplace_back(editor, lineNumber);
        }
        setFields(object, tokens, next, lineNumber);
    }

    // UIDs for the editor objects that have none: above every UID of the text.
    int32_t nextUid = 0;
    // UIDs 3 and 10 give 11; with none, or with negative ones alone, numbering starts at 0.
    // INT_MAX is kept as it is, since adding 1 would overflow.
    for (auto& [uid, object] : uids)
        nextUid = std::max(nextUid, uid == INT_MAX ? uid : uid + 1);
    for (auto& [editor, line] : withoutUid) {
        editor->editorObjectUID = nextUid;
        uids.emplace(nextUid, editor);
        if (nextUid < INT_MAX) ++nextUid;
    }

    for (PendingReference& r : references) {
        ZeqBase* target = nullptr;
        // Nothing to look up: the target stays null and is set like any other, so the field is
        // cleared even if a new object starts with something there.
        if (r.value == "null") {
        } else if (r.value.size() > 1 && r.value[0] == '@') {
            long long uid = 0;
            // Text after "@" that is not a number ends up like an unknown UID.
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
        // setFields found this path on the same object and checked that it is a pointer, so
        // neither the lookup nor the cast is tested again.
        auto* pointer = static_cast<PropertyPointer*>(fields.find(r.path)->property);
        if (!pointer->accepts(target)) {
            fail(r.line, "bad value " + r.path + "=" + r.value + ": the object is of another class");
            continue;
        }
        pointer->setPointer(target);
    }

    // Covers an empty text as well as one whose lines all failed, and keeps front() below from
    // being called on an empty list.
    if (graph.objects.empty()) {
        errors.push_back("line 1: no object");
        return false;
    }
    // The first object line of the text is the root that writeFile starts from.
    graph.root = graph.objects.front();
    // Stops before the reachability check, where a failed reference would cause misleading
    // follow-up errors.
    if (!errors.empty()) return false;
    // Everything must be reached from the first object, or the file would lose it.
    std::set<ZeqBase*> reached;
    // A work list instead of recursion, so long chains of references do not use up the call stack.
    std::vector<ZeqBase*> work{graph.root};
    while (!work.empty()) {
        ZeqBase* o = work.back();
        work.pop_back();
        // Drops the null pointers pushed below, and the objects already visited, which is what
        // ends the loop when references form a cycle.
        if (!o || !reached.insert(o).second) continue;
        Record fields(o);
        for (Leaf& leaf : fields.leaves)
            if (auto* p = dynamic_cast<PropertyPointer*>(leaf.property); p && !isResource(p))
                work.push_back(p->getPointer());
            else if (auto* sub = dynamic_cast<PropertySubObject*>(leaf.property))
                work.push_back(sub->subObject);
        for (ZeqBase* c = o->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (!c->bNoSerialize) work.push_back(c);
    }
    // For example, a second object without indentation that nothing refers to is reported here
    // with its own line.
    for (auto& [object, line] : lineOf)
        if (!reached.count(object)) fail(line, "not reached from the first object: the file would not hold it");
    return errors.empty();
}

} // namespace leveltext
