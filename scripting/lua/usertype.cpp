/*
 * Implements the Lua side of usertypes: the __index and __newindex closures that look a key up in
 * the type's field table and dispatch to a Field's get or set pointer, the finalizers for owned
 * boxes and held objects, and the building of metatables. CreateUsertype stores each metatable in
 * the registry under the address of the type's tag. CheckedSelf uses that same tag both to verify
 * self and to find the type's name for messages. Errors are thrown as Error from closures wrapped
 * in Guarded.
 */
#include "scripting/lua/usertype.h"

#include <lauxlib.h>

#include <algorithm>
#include <cstring>

namespace lua::detail {
namespace {

constexpr char kHeldMetatableKey[] = "kelvaris.held";

// Upvalues of __index and __newindex: 1 the field table, 2 the type's tag.
Box* CheckedSelf(lua_State* L) {
  const auto* tag = static_cast<const TypeTag*>(lua_touserdata(L, lua_upvalueindex(2)));
  // self must be a full userdata at least as large as a Box, carry this type's tag and still point
  // at an object; a box emptied by its finalizer fails here.
  if (lua_type(L, 1) == LUA_TUSERDATA && lua_rawlen(L, 1) >= sizeof(Box)) {
    auto* box = static_cast<Box*>(lua_touserdata(L, 1));
    if (box->tag == tag && box->object != nullptr) return box;
  }
  std::string name = "userdata";
  // The name comes from the type's registry metatable, found by the tag pointer, not from self's
  // own metatable.
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, tag) == LUA_TTABLE &&
      lua_getfield(L, -1, "__name") == LUA_TSTRING) {
    name = lua_tostring(L, -1);
  }
  ThrowBadSelf(L, name);
}

int Index(lua_State* L) {
  if (lua_gettop(L) != 2) throw Error(std::string(kArgumentCountError));
  Box* self = CheckedSelf(L);
  lua_pushvalue(L, 2);
  // A raw lookup in the field table (upvalue 1), so no metamethod runs while finding the key.
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TUSERDATA) {
    const Field* field = HeldAt<Field>(L, -1);
    return field->get(L, self->object, field);
  }
  return 1;  // a method, or nil for an unknown field
}

std::string KeyText(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TSTRING) return lua_tostring(L, index);
  return "<" + std::string(DescribeValue(L, index)) + ">";
}

int NewIndex(lua_State* L) {
  if (lua_gettop(L) != 3) throw Error(std::string(kArgumentCountError));
  Box* self = CheckedSelf(L);
  lua_pushvalue(L, 2);
  // The kind found decides the message: a function is a method, anything else an unknown field.
  const int kind = lua_rawget(L, lua_upvalueindex(1));
  if (kind == LUA_TUSERDATA) {
    const Field* field = HeldAt<Field>(L, -1);
    if (field->set == nullptr) {
      throw Error("cannot set " + std::string(field->displayName) + ": the field is read-only");
    }
    field->set(L, self->object, 3, field);
    return 0;
  }
  std::string type = "userdata";
  if (lua_getmetatable(L, 1) && lua_getfield(L, -1, "__name") == LUA_TSTRING) {
    type = lua_tostring(L, -1);
  }
  if (kind == LUA_TFUNCTION) {
    throw Error("cannot set " + type + "." + KeyText(L, 2) + ": it is a method");
  }
  throw Error("cannot set " + type + "." + KeyText(L, 2) + ": no such field");
}

int CollectBox(lua_State* L) {
  auto* box = static_cast<Box*>(lua_touserdata(L, 1));
  // Only owned boxes destroy their object, through the tag's destroy function; clearing object
  // afterwards makes a second collection do nothing and later access fail the self check.
  if (box != nullptr && box->owned && box->object != nullptr) {
    box->tag->destroy(box->object);
    box->object = nullptr;
  }
  return 0;
}

int CollectHeld(lua_State* L) {
  auto* header = static_cast<HeldObject*>(lua_touserdata(L, 1));
  if (header != nullptr && header->destroy != nullptr) {
    void (*destroy)(void*) = header->destroy;
    header->destroy = nullptr;  // never twice, even if the userdata is resurrected
    header->alive = false;
    destroy(header);
  }
  return 0;
}

}  // namespace

std::string_view DescribeValue(lua_State* L, int index) {
  // For userdata the metatable's __name is used; other values are described by their Lua type
  // name, for example "number".
  if (lua_type(L, index) == LUA_TUSERDATA && lua_getmetatable(L, index)) {
    const bool named = lua_getfield(L, -1, "__name") == LUA_TSTRING;
    // The name string stays reachable from the metatable, so the view outlives the pop.
    std::string_view name = named ? std::string_view(lua_tostring(L, -1)) : "userdata";
    lua_pop(L, 2);
    return name;
  }
  return lua_typename(L, lua_type(L, index));
}

void LockMetatable(lua_State* L) {
  lua_pushliteral(L, "locked");
  lua_setfield(L, -2, "__metatable");
}

void SetDisplayName(Field& field, std::string_view typeName, std::string_view fieldName) {
  std::string text(typeName);
  text += '.';
  text += fieldName;
  // The text is cut to fit the 64-byte array with its terminator, so at most 63 bytes are kept.
  const std::size_t length = std::min(text.size(), sizeof(field.displayName) - 1);
  std::memcpy(field.displayName, text.data(), length);
  field.displayName[length] = '\0';
}

void ThrowBadSelf(lua_State* L, std::string_view typeName) {
  throw Error("bad self: " + std::string(typeName) + " expected, got " +
              std::string(DescribeValue(L, 1)) +
              " (call methods with ':' and read fields from the object)");
}

Reference CreateUsertype(lua_State* L, std::string_view name, const TypeTag* tag,
                         bool collectOwned) {
  lua_createtable(L, 0, 4);  // the metatable
  lua_pushlstring(L, name.data(), name.size());
  lua_setfield(L, -2, "__name");
  lua_newtable(L);  // the field table
  // The Reference keeps the field table reachable and lets it be pushed again for __newindex after
  // the first closure has consumed it as an upvalue.
  Reference fields = Reference::At(L, -1);
  lua_pushlightuserdata(L, const_cast<TypeTag*>(tag));
  lua_pushcclosure(L, &Guarded<&Index>, 2);
  lua_setfield(L, -2, "__index");
  fields.Push(L);
  lua_pushlightuserdata(L, const_cast<TypeTag*>(tag));
  lua_pushcclosure(L, &Guarded<&NewIndex>, 2);
  lua_setfield(L, -2, "__newindex");
  // Only when collectOwned does the type get a __gc; otherwise its boxes are never finalized here.
  if (collectOwned) {
    lua_pushcfunction(L, &CollectBox);
    lua_setfield(L, -2, "__gc");
  }
  LockMetatable(L);
  // Pops the metatable into the registry under the tag's address, replacing any earlier metatable
  // for that type.
  lua_rawsetp(L, LUA_REGISTRYINDEX, tag);
  return fields;
}

void SetHeldMetatable(lua_State* L) {
  // luaL_newmetatable returns 0 when the shared metatable already exists, so it is built once per
  // state and reused; either way it ends up on the value at -2.
  if (luaL_newmetatable(L, kHeldMetatableKey)) {
    lua_pushcfunction(L, &CollectHeld);
    lua_setfield(L, -2, "__gc");
    LockMetatable(L);
  }
  lua_setmetatable(L, -2);
}

}  // namespace lua::detail
