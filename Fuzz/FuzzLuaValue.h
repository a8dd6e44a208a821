#pragma once

// Lua values built from a fuzz input (numbers of every kind, strings, booleans, nested tables),
// for the targets that hand script values to the engine.

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace Fuzz
{
// A small reader of the input that never runs past its end.
struct FBytes
{
    const uint8_t* Data;
    size_t Size;
    uint8_t Next() { return Size == 0 ? 0 : (--Size, *Data++); }
};

// Pushes one Lua value described by the input; tables nest at most Depth deep.
inline void PushValue(lua_State* L, FBytes& In, int Depth)
{
    const uint8_t Tag = In.Next();
    switch (Tag % 8)
    {
    case 0:
        lua_pushnil(L);
        break;
    case 1:
        lua_pushboolean(L, In.Next() & 1);
        break;
    case 2:
    {
        lua_Integer I = 0;
        for (int B = 0; B < 8; ++B)
        {
            I = static_cast<lua_Integer>(static_cast<uint64_t>(I) << 8 | In.Next());
        }
        lua_pushinteger(L, (Tag & 0x80) ? I : static_cast<int8_t>(I));
        break;
    }
    case 3:
    {
        uint64_t Bits = 0;
        for (int B = 0; B < 8; ++B)
        {
            Bits = Bits << 8 | In.Next();
        }
        double D = 0;
        std::memcpy(&D, &Bits, sizeof(D));
        // The edges of the world's ranges (Engine/World/WorldRange.h) and of a float, each side.
        static constexpr double Edges[] = {1048576.0,  1048577.0, 1000.0, 1000.5, 16777216.0,
                                           16777217.0, 3e38,      3.5e38, 1e300,  5e-324};
        const double Edge = Edges[(Bits >> 1) % std::size(Edges)] * ((Bits & 1) ? -1.0 : 1.0);
        lua_pushnumber(L, (Tag & 0x80)   ? D
                          : (Tag & 0x40) ? Edge
                                         : static_cast<double>(static_cast<int8_t>(Bits)) / 4);
        break;
    }
    case 4:
    case 5:
    {
        const size_t Length = std::min<size_t>(In.Next() % 24, In.Size);
        lua_pushlstring(L, reinterpret_cast<const char*>(In.Data), Length);
        In.Data += Length;
        In.Size -= Length;
        break;
    }
    default:
    {
        lua_newtable(L);
        if (Depth <= 0)
        {
            break;
        }
        const int Entries = In.Next() % 8;
        for (int E = 0; E < Entries && In.Size > 0; ++E)
        {
            PushValue(L, In, 0); // key (tables as keys are fine too)
            PushValue(L, In, Depth - 1);
            if (lua_isnil(L, -2) || (lua_type(L, -2) == LUA_TNUMBER && std::isnan(lua_tonumber(L, -2))))
            {
                lua_pop(L, 2); // not a valid key
                continue;
            }
            lua_rawset(L, -3);
        }
        break;
    }
    }
}
} // namespace Fuzz
