// The level file's text form, which the level tool prints and writes. One object a line:
//
//   <indent><class> [<name>] [<property>=<value>]...      # a comment runs to the line's end
//
// - indent: two spaces a level; an object's children follow it, indented one level deeper. The
//   objects at no indent are those without a parent, the level first.
// - class: the class's name in the code ("EditorTriggerPoint"), or "_" and its class id's eight
//   lower-case hexadecimal digits ("_06fc5b05").
// - name: an editor object's editorObjectUID (a missing one takes the next number above every
//   UID of the text); another object's label, which references to it use.
// - properties: the record's fields by path ("position.x", "StateBase.state"), only those that
//   differ from a new object's (and always those whose new value differs from object to object).
//   Values: integers and enumerations in decimal; true or false; floats as the shortest decimal
//   that reads back to the same bits in the field's stream form (32-bit, 16-bit, or a double sent
//   as 32 bits); colours and words as 0x and eight hexadecimal digits; strings and resource names
//   in double quotes (\" and \\ inside), resource names kept whether or not the resource exists;
//   references as @<uid> for an editor object, the label for another, or null.
//
// Printed text written and printed again gives the same text; a file our writer made, printed and
// written again, gives the same bytes.
#pragma once

#include "engine/core/files/ResourceManager.h"
#include "engine/core/stream/ObjectPacket.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZeqBase;

namespace leveltext
{

// Stand-ins for the resources that a file names: the tool loads none, but keeps every name.
class NamedResources : public ResourceManager
{
public:
    ~NamedResources() override;
    ZeqBase* findOrAdd(const UString& name);

private:
    std::vector<ZeqBase*> owned;
};

// The file form's object packet with names kept for unknown resources.
class LevelPacket : public ObjectPacket
{
public:
    explicit LevelPacket(NamedResources& names);
    LevelPacket(NamedResources& names, const std::vector<uint8_t>& bytes);
    ZeqBase* findUnknownResource(const UString& name) override { return names.findOrAdd(name); }

private:
    NamedResources& names;
};

// Objects read from a file or a text, in the file's order; deleting the graph deletes them.
struct LevelGraph {
    LevelGraph() = default;
    ~LevelGraph();
    LevelGraph(const LevelGraph&) = delete;
    LevelGraph& operator=(const LevelGraph&) = delete;

    NamedResources resources;
    ZeqBase* root = nullptr;
    std::vector<ZeqBase*> objects;
};

// Reads a file's bytes; false with the reason (byte offset, object, class, property).
bool readFile(const std::vector<uint8_t>& bytes, LevelGraph& graph, std::string& error);
// The file's bytes of a graph (its root and everything reached from it).
std::vector<uint8_t> writeFile(LevelGraph& graph);
// The text of a graph; false with the reason when a field cannot be shown as text.
bool printText(LevelGraph& graph, std::string& text, std::string& error);
// Builds a graph from text; every error as "line N: ...".
bool parseText(const std::string& text, LevelGraph& graph, std::vector<std::string>& errors);
// The first byte at which two files differ, or -1 when they are the same.
int64_t firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

} // namespace leveltext
