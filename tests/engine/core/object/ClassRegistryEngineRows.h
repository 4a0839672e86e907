// The classes the engine registers (engine/core, engine/media and engine/net), as rows of the
// class registry's expected table (ClassRegistryTest.cpp checks them).
#pragma once

#include "ClassRegistryRows.h"

namespace classregistrytest
{

// clang-format off
inline constexpr ExpectedClass kEngineClasses[] = {
    // engine/core: object model
    {u"BasicLink",                   0x1d88b430u, nullptr,       true},
    {u"ZeqBase",                     0x03b5112bu, u"BasicLink",  true},
    {u"ZeqBasePointer",              0x4d10a66cu, u"ZeqBase",    true},
    // engine/core: properties
    {u"Property",                    0x27124125u, u"ZeqBase",           false},
    {u"PropertyContainer",           0x96027d88u, u"Property",          false},
    {u"PropertyInt",                 0xc98c3030u, u"Property",          false},
    {u"PropertyBitflag",             0xf1411abeu, u"PropertyInt",       false},
    {u"PropertyBool",                0xfb0e6391u, u"Property",          false},
    {u"PropertyDWORD",               0x5cf15265u, u"Property",          false},
    {u"PropertyFloat",               0x5d21919bu, u"Property",          false},
    {u"PropertyDouble",              0xfce30b20u, u"Property",          false},
    {u"PropertyUString",             0x7488a8b1u, u"Property",          false},
    {u"PropertyUColor",              0x216b6859u, u"Property",          false},
    {u"PropertyPointer",             0x342cd926u, u"Property",          false},
    {u"PropertyReferenceBase",       0x01ee39efu, u"PropertyPointer",   false},
    {u"PropertySubObject",           0x755d50e6u, u"Property",          false},
    {u"PropertyEnumBase",            0x61c9ef15u, u"Property",          false},
    {u"PropertyArrayBase",           0x7b02bcffu, u"Property",          false},
    {u"PropertySecureInt",           0x57fc9bf7u, u"Property",          false},
    {u"PropertyClass",               0x5ceb0edbu, u"PropertyContainer", false},
    {u"PropertyRPCBase",             0x83095445u, u"PropertyContainer", false},
    // engine/core: remote calls
    {u"RPC",                         0x00016765u, nullptr,       true},
    {nullptr,                        0xae3f6255u, u"RPC",        true}, // RPCZeqBaseDeleteChildren
    {nullptr,                        0x02468b57u, u"RPC",        true}, // RPCZeqBaseAddChild
    {nullptr,                        0x98af025cu, u"RPC",        true}, // RPCZeqBaseRemoveChild
    {nullptr,                        0x67719ab0u, u"RPC",        true}, // RPCZeqBasePostReplicate
    {nullptr,                        0x9a4605a1u, u"RPC",        true}, // RPCZeqBasePostReplicateTree
    {nullptr,                        0x21ae2a05u, u"RPC",        true}, // RPCZeqBaseSetState
    {nullptr,                        0x7b13321bu, u"RPC",        true}, // RPCZeqBaseGotoState
    // engine/net: roles
    {u"NetRoleState",                0x88351bbau, u"ZeqBase",    true},
    {u"RPCSeedRandom",               0xf2605b27u, u"RPC",        true},
    {u"RPCDestroyObject",            0x05862d86u, u"RPC",        true},
    // engine/core: engine object
    {u"Zeq",                         0x00018c50u, nullptr,       false},
    {u"Context",                     0x30726545u, u"ZeqBase",    true},
    {u"Console",                     0x307201d3u, u"Context",    false},
    // engine/core: log and fatal reporter
    {u"Logger",                      0xb95aee60u, nullptr,       false},
    {u"ErrorManager",                0x2a617545u, nullptr,       false},
    // engine/core: timing
    {u"TimeKeeper",                  0xc793726bu, nullptr,       false},
    // engine/core: files and resources
    {u"FileManager",                 0x8bade65bu, nullptr,       false},
    {u"ResourceManager",             0xa220f4c3u, nullptr,       false},
    // engine/media: graphics
    {u"ZeqGraphics",                 0x9dcbe561u, nullptr,       false},
    {u"VertexBuffer",                0x92258818u, u"ZeqBase",    true},
    {u"Skin",                        0x002f5895u, u"ZeqBase",    true},
    {u"Renderable",                  0xca6316f4u, u"ZeqBase",    true},
    {u"Quad",                        0x002e694bu, u"Skin",       true},
    {u"Texture",                     0x36721011u, u"ZeqBase",    false},
    // engine/media: fonts
    {u"FontQuad",                    0x03798622u, u"ZeqBase",    true},
    {u"FontGDI",                     0x1760950bu, u"ZeqBase",    false},
    {u"FontCache",                   0x71a2052bu, u"ZeqBase",    false},
    {u"FontCacheEntry",              0xda19e11du, u"ZeqBase",    false},
    // engine/media: cameras
    {u"Camera",                      0xa3626d09u, u"ZeqBase",    true},
    {u"ContextBlender",              0x7ebfa6c1u, u"Context",    true},
    // engine/media: audio
    {u"ZeqAudio",                    0x7a4fd6c2u, nullptr,       false},
    {u"Sound",                       0x061cd029u, u"ZeqBase",    false},
    {u"SoundChannel",                0x014dcbe2u, u"ZeqBase",    false},
    // engine/media: input
    {u"ZeqInput",                    0x7adcf8c0u, nullptr,       false},
    // engine/net: network service
    {u"ZeqNetwork",                  0x122c5f7au, nullptr,       false},
};
// clang-format on

} // namespace classregistrytest
