// The level text's printer: one line an object, its fields that differ from a new object's, the
// shortest decimals that read back to the same bits, and labels for the objects references name.
#include "tools/level/LevelText.h"

#include "engine/core/object/ClassRecord.h"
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
#include "tools/level/LevelTextRecord.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace leveltext
{

namespace
{

constexpr int32_t FILE_FLAGS = PACKET_OBJECTS | PACKET_FILEFORM;

// The bytes a plain value writes; pointers compare by what they point at instead.
std::string encodeValue(Property* p)
{
    Packet packet(FILE_FLAGS, 4096);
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
    for (int digits = 1; digits <= 17; ++digits) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, v);
        if (!same(std::strtod(buffer, nullptr))) continue;
        const char* e = std::strchr(buffer, 'e');
        const int exponent = e ? std::atoi(e + 1) : 0;
        if (!std::isfinite(v) || exponent < -5 || exponent > 16) {
            std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
            return buffer;
        }
        std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, digits - 1 - exponent), v);
        return buffer;
    }
    return formatReal("%.17g", v);
}

std::string floatText(float v, bool bHalf)
{
    if (bHalf) {
        const uint16_t word = Packet::floatToHalf(v);
        return shortest(v, [&](double parsed) { return Packet::floatToHalf(static_cast<float>(parsed)) == word; });
    }
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return shortest(v, [&](double parsed) {
        const float f = static_cast<float>(parsed);
        uint32_t b = 0;
        std::memcpy(&b, &f, 4);
        return b == bits;
    });
}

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

class Printer
{
public:
    explicit Printer(LevelGraph& g) : graph(g) {}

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
                if (!target || dynamic_cast<EditorObject*>(target) || labels.count(target)) continue;
                labels[target] = freshLabel(labelBase(target, leaf.path));
            }
        }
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
        auto found = target->parent ? embedded.find(static_cast<ZeqBase*>(target->parent)) : embedded.end();
        if (found == embedded.end()) return path;
        const auto& [owner, list] = found->second;
        int index = 0;
        for (BasicLink* c = target->parent->firstChild; c && c != target; c = c->next)
            ++index;
        std::string ownerName;
        if (auto* e = dynamic_cast<EditorObject*>(owner))
            ownerName = std::to_string(e->editorObjectUID);
        else if (auto l = labels.find(owner); l != labels.end())
            ownerName = l->second;
        return list + "_" + ownerName + "_" + std::to_string(index);
    }

    std::string freshLabel(const std::string& path)
    {
        std::string base = path;
        if (auto open = base.find('['); open != std::string::npos && base.back() == ']')
            base = base.substr(open + 1, base.size() - open - 2);
        for (char& c : base)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
        if (base.empty() || std::isdigit(static_cast<unsigned char>(base[0])) || base == "null") base = "_" + base;
        std::string label = base;
        for (int n = 2; usedLabels.count(label); ++n)
            label = base + "_" + std::to_string(n);
        usedLabels.insert(label);
        return label;
    }

    std::string reference(ZeqBase* target)
    {
        if (!target) return "null";
        if (auto* e = dynamic_cast<EditorObject*>(target)) return "@" + std::to_string(e->editorObjectUID);
        return labels[target];
    }

    // The value's text; empty when the kind has no text form.
    std::string valueText(Property* p)
    {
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
        if (auto* d = dynamic_cast<PropertyDouble*>(p))
            return floatText(static_cast<float>(*d->value), (p->flags & PROP_HALF) != 0);
        if (auto* c = dynamic_cast<PropertyUColor*>(p)) return hex(*c->value);
        if (auto* w = dynamic_cast<PropertyDWORD*>(p)) return hex(*w->value);
        if (auto* s = dynamic_cast<PropertyUString*>(p)) return quoted(wideToUtf8(*s->value));
        if (auto* a = dynamic_cast<PropertyArray<float>*>(p)) return arrayText(*a->arrayPointer, *a->countPointer);
        if (auto* a = dynamic_cast<PropertyArray<V3>*>(p))
            return arrayText(reinterpret_cast<const float*>(*a->arrayPointer), *a->countPointer * 3);
        return "";
    }

    // An array's elements (a vector's three components each) separated by commas; "none" for none.
    static std::string arrayText(const float* values, int32_t count)
    {
        if (count <= 0 || !values) return "none";
        std::string out;
        for (int32_t i = 0; i < count; ++i)
            out += (i ? "," : "") + floatText(values[i], false);
        return out;
    }

    static std::string hex(uint32_t v)
    {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%08x", v);
        return buffer;
    }

    // Two new objects of the class: what a line leaves out, and which fields differ between them.
    struct Defaults {
        std::unique_ptr<ZeqBase> a, b;
    };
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
            const std::string value = valueText(leaf.property);
            if (value.empty()) {
                error = "field " + leaf.path + " of " + wideToUtf8(object->getClass()->getReadableName()) +
                        " has no text form";
                return false;
            }
            bool bShow = true;
            Leaf* l1 = first ? first->find(leaf.path) : nullptr;
            Leaf* l2 = second ? second->find(leaf.path) : nullptr;
            if (l1 && l2) {
                if (dynamic_cast<PropertyPointer*>(leaf.property)) {
                    auto* p1 = static_cast<PropertyPointer*>(l1->property);
                    auto* p2 = static_cast<PropertyPointer*>(l2->property);
                    const bool bVaries = p1->getPointer() != p2->getPointer();
                    bShow = bVaries || static_cast<PropertyPointer*>(leaf.property)->getPointer() || p1->getPointer();
                } else {
                    const std::string d1 = encodeValue(l1->property);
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
        if (!object) return nullptr;
        Record record(object);
        Leaf* leaf = record.find(path);
        auto* sub = leaf ? dynamic_cast<PropertySubObject*>(leaf->property) : nullptr;
        return sub ? sub->subObject : nullptr;
    }

    bool printObject(ZeqBase* object, int depth, std::string& error)
    {
        const ClassRecord* record = object->getClass();
        std::string line(static_cast<size_t>(depth) * 2, ' ');
        line += wideToUtf8(record->getReadableName());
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
            std::string head = std::string(static_cast<size_t>(depth + 1) * 2, ' ') + "." + path;
            const size_t bare = head.size();
            std::vector<std::pair<std::string, ZeqBase*>> nested;
            if (!appendFields(list, embeddedOf(d.a.get(), path), embeddedOf(d.b.get(), path), head, nested, error))
                return false;
            if (!nested.empty()) {
                error = "field " + path + "." + nested.front().first + " has no text form";
                return false;
            }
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

    LevelGraph& graph;
    std::string out;
    std::map<ZeqBase*, std::string> labels;
    std::set<std::string> usedLabels;
    std::map<const ClassRecord*, Defaults> defaults;
    // Each embedded list's owner and its path there.
    std::map<ZeqBase*, std::pair<ZeqBase*, std::string>> embedded;
};

} // namespace

bool printText(LevelGraph& graph, std::string& text, std::string& error)
{
    return Printer(graph).run(text, error);
}

} // namespace leveltext
