/*
 * Checks the Lua usertype binding by registering C++ structs and running Lua chunks through a
 * lua::State. The structs are registered with plain fields, read-only fields, getter/setter
 * properties and methods. The fixture registers Vec and Body before each test and exposes GetBody,
 * which hands Lua references to the fixture's own body and other, so writes made in Lua land in
 * C++ objects the test then inspects. Functions that return values by value give Lua owned copies,
 * and a live-instance counter shows when those copies are destroyed. Failures come back as the
 * chunk's error text and are matched by substring.
 */
#include "scripting/lua/usertype.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "scripting/lua/state.h"
#include "tests/scripting/lua/lua_test_support.h"

namespace {

using lua_test::Eval;
using lua_test::Runs;
using ::testing::HasSubstr;

// Vec is both a registered usertype and Body's member type, so Body.position reads as a nested Vec
// value that scripts can index further.
struct Vec {
  float x = 0.0f;
  float y = 0.0f;
};

struct Body {
  Vec position;
  Vec tint;  // reached through a property
  float mass = 1.0f;
  bool grounded = true;
  std::string name = "crate";
  int layer = 0;
  int touches = 0;
  void Touch() { ++touches; }
  void Push(float amount) { position.x += amount; }
};

// Counts live copies, to see owned copies released.
struct Tracked {
  // Each constructor, the copy constructor included, adds one to live and the destructor takes one
  // away. live is static and shared by every test in the binary, so a test that expects 0 relies
  // on earlier tests having released their copies.
  Tracked() { ++live; }
  Tracked(const Tracked&) { ++live; }
  ~Tracked() { --live; }
  static inline int live = 0;
};

class LuaUsertypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only base and string are opened; collectgarbage, tostring, getmetatable, setmetatable and
    // pcall all come from base.
    lua.OpenLibraries({lua::Library::base, lua::Library::string});
    lua.NewUsertype<Vec>("Vec").Member("x", &Vec::x).Member("y", &Vec::y);
    // Member fields are read and written in place through the object. ReadOnly rejects assignment.
    // Property sends reads through a getter that returns a value and writes through a setter that
    // takes a whole value. Method binds member functions or lambdas that take the object first.
    lua.NewUsertype<Body>("Body")
        .Member("position", &Body::position)
        .Member("mass", &Body::mass)
        .Member("name", &Body::name)
        .ReadOnly("grounded", &Body::grounded)
        .Property(
            "tint", [](const Body& body) { return body.tint; },
            [](Body& body, Vec tint) { body.tint = tint; })
        .Property(
            "layer", [](const Body& body) { return body.layer; },
            [](Body& body, int layer) {
              // The throw comes before the assignment, so a rejected layer leaves the field as it
              // was; the message reaches the script as the chunk's error.
              if (layer < 0 || layer > 6) throw lua::Error("layer out of range");
              body.layer = layer;
            })
        .Method("Touch", &Body::Touch)
        .Method("Push", &Body::Push)
        .Method("Heavier", [](Body& body, float factor) { return body.mass * factor; });
    // Returning a pointer gives Lua a reference to the fixture's object rather than a copy; 1
    // selects body and any other number selects other.
    lua.SetFunction("GetBody", [this](int which) { return which == 1 ? &body : &other; });
  }

  // Returns only the error text of the run; tests match against it with HasSubstr.
  std::string Error(const std::string& source) { return lua.RunChunk(source).error; }

  lua::State lua;
  Body body;
  Body other;
};

// b.position.x = b.position.x + 2 writes through the nested reference into body. b.name = 42
// stores the number as the string "42". Assigning b.position to other's position copies the Vec,
// so the later b.position.y = 9 does not reach other.
TEST_F(LuaUsertypeTest, MembersReferToTheObjectAndAssignmentsCopy) {
  ASSERT_TRUE(Runs(lua,
                   "local b = GetBody(1)\n"
                   "b.position.x = b.position.x + 2\n"
                   "b.mass = 3\n"
                   "b.name = 42\n"
                   "GetBody(2).position = b.position\n"
                   "b.position.y = 9\n"));
  EXPECT_EQ(body.position.x, 2.0f);
  EXPECT_EQ(body.position.y, 9.0f);
  EXPECT_EQ(body.mass, 3.0f);
  EXPECT_EQ(body.name, "42");
  EXPECT_EQ(other.position.x, 2.0f);  // copied in, not aliased
  EXPECT_EQ(other.position.y, 0.0f);
  // mass is a float field, so it reads back as a Lua float and concatenates as "3.0".
  EXPECT_EQ(Eval(lua, "return GetBody(1).name .. ' ' .. GetBody(1).mass"), "42 3.0");
}

// The tint getter returns a copy, so t.x = 7 changes nothing until t is assigned back through the
// setter. layer accepts the integral float 6.0 as 6, and the setter's range check rejects 7,
// leaving 6.
TEST_F(LuaUsertypeTest, PropertiesGiveCopiesAndTakeWholeValues) {
  body.tint = {0.5f, 0.25f};
  ASSERT_TRUE(Runs(lua, "local b = GetBody(1); local t = b.tint; t.x = 7"));
  EXPECT_EQ(body.tint.x, 0.5f);
  ASSERT_TRUE(Runs(lua, "local b = GetBody(1); local t = b.tint; t.x = 7; b.tint = t"));
  EXPECT_EQ(body.tint.x, 7.0f);
  EXPECT_EQ(body.tint.y, 0.25f);
  ASSERT_TRUE(Runs(lua, "GetBody(1).layer = 6.0"));
  EXPECT_EQ(body.layer, 6);
  EXPECT_THAT(Error("GetBody(1).layer = 7"), HasSubstr("layer out of range"));
  EXPECT_EQ(body.layer, 6);
}

// Each row must raise its message and leave the object unchanged. Reading an unknown field gives
// nil instead of raising; only writes are checked.
TEST_F(LuaUsertypeTest, WrongWritesRaiseAndChangeNothing) {
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"GetBody(1).grounded = false", "cannot set Body.grounded: the field is read-only"},
      {"GetBody(1).speed = 1", "cannot set Body.speed: no such field"},
      {"GetBody(1)[1] = 1", "cannot set Body.<number>: no such field"},
      {"GetBody(1).Touch = 1", "cannot set Body.Touch: it is a method"},
      {"GetBody(1).mass = 'heavy'", "cannot set Body.mass: number expected, got string"},
      {"GetBody(1).name = {}", "cannot set Body.name: string expected, got table"},
      {"GetBody(1).position = 5", "cannot set Body.position: Vec expected, got number"},
      {"GetBody(1).position = GetBody(2)", "cannot set Body.position: Vec expected, got Body"},
      {"GetBody(1).layer = 2^31", "cannot set Body.layer: number out of the integer range"},
  };
  for (const auto& row : cases) {
    EXPECT_THAT(Error(row.source), HasSubstr(row.error)) << row.source;
  }
  EXPECT_TRUE(body.grounded);
  EXPECT_EQ(body.mass, 1.0f);
  EXPECT_EQ(body.name, "crate");
  EXPECT_EQ(Eval(lua, "return GetBody(1).speed"), "nil");
  EXPECT_EQ(Eval(lua, "return GetBody(1).grounded"), "true");
}

// Member functions work called with a colon or with the object passed explicitly. Too few or too
// many arguments, or a self of another type, raise before the C++ function runs.
TEST_F(LuaUsertypeTest, MethodsCheckSelfAndArgumentCount) {
  ASSERT_TRUE(Runs(lua, "local b = GetBody(1); b:Touch(); b:Push(1.5); b.Touch(b)"));
  EXPECT_EQ(body.touches, 2);
  EXPECT_EQ(body.position.x, 1.5f);
  EXPECT_EQ(Eval(lua, "return GetBody(1):Heavier(2)"), "2.0");
  lua_State* L = lua.Handle();
  // Pushes a reference userdata for body and fetches its metatable through the C API, which
  // getmetatable in Lua cannot return. The metatable is published as the global BodyMeta;
  // lua_setglobal pops the metatable and lua_pop removes the userdata.
  lua::detail::PushReference(L, &body);
  ASSERT_TRUE(lua_getmetatable(L, -1));
  lua_setglobal(L, "BodyMeta");
  lua_pop(L, 1);

  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"GetBody(1).Touch()", "sol: incorrect number of arguments to member variable function"},
      {"GetBody(1):Touch(1)", "sol: incorrect number of arguments to member variable function"},
      {"GetBody(1):Push()", "sol: incorrect number of arguments to member variable function"},
      {"local b = GetBody(1); b.Touch(b.position)", "bad self: Body expected, got Vec"},
      {"local b = GetBody(1); b.Touch(5)", "bad self: Body expected, got number"},
      // The metamethods themselves, called directly with the wrong number of values (scripts
      // cannot reach the locked metatable; the test hands it over as BodyMeta).
      {"local b = GetBody(1); BodyMeta.__index(b)",
       "sol: incorrect number of arguments to member variable function"},
      {"local b = GetBody(1); BodyMeta.__newindex(b, 'mass')",
       "sol: incorrect number of arguments to member variable function"},
      {"local b = GetBody(1); BodyMeta.__index(b.position, 'x')",
       "bad self: Body expected, got Vec"},
  };
  for (const auto& row : cases) {
    EXPECT_THAT(Error(row.source), HasSubstr(row.error)) << row.source;
  }
  // touches is still 2, so none of the failing calls reached Touch.
  EXPECT_EQ(body.touches, 2);
}

// NewUsertype creates no global named after the type, and overwriting the globals Body and Vec
// leaves reads through existing values and tostring's "Body: " prefix intact.
TEST_F(LuaUsertypeTest, UsertypesAreNotGlobals) {
  EXPECT_EQ(Eval(lua, "return Body"), "nil");
  // A global of the same name does not disturb the type.
  ASSERT_TRUE(Runs(lua, "Body = {}; Vec = 5"));
  EXPECT_EQ(Eval(lua, "return GetBody(1).position.x"), "0.0");
  EXPECT_THAT(Eval(lua, "return tostring(GetBody(1))"), ::testing::StartsWith("Body: "));
}

// MakeTracked returns by value, so each call puts an owned copy in its userdata. After the garbage
// collections only the copy held by the global kept remains, so live is 1. Tracked has no members:
// reads give nil and writes raise.
TEST_F(LuaUsertypeTest, OwnedCopiesAreReleasedWithTheirUserdata) {
  lua.NewUsertype<Tracked>("Tracked");
  lua.SetFunction("MakeTracked", [] { return Tracked{}; });
  ASSERT_TRUE(Runs(lua, "kept = MakeTracked(); for i = 1, 10 do MakeTracked() end"));
  ASSERT_TRUE(Runs(lua, "collectgarbage(); collectgarbage()"));
  EXPECT_EQ(Tracked::live, 1);
  EXPECT_EQ(Eval(lua, "return kept.anything"), "nil");
  EXPECT_THAT(Error("kept.anything = 1"), HasSubstr("cannot set Tracked.anything"));
}

// A script that reached a type's metatable could give every value of the type a finalizer that
// never returns (Lua runs finalizers with hooks off), or replace the one that frees owned copies.
TEST_F(LuaUsertypeTest, MetatablesAreLockedAgainstScripts) {
  // getmetatable returns the string "locked" instead of the table, so indexing it raises a
  // string-indexing error. The standard setmetatable accepts only a table as its first argument,
  // so userdata values are refused there too.
  lua.NewUsertype<Tracked>("Tracked");
  lua.SetFunction("MakeTracked", [] { return Tracked{}; });
  for (const char* value : {"GetBody(1)", "GetBody(1).tint", "MakeTracked()"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(Eval(lua, std::string("return getmetatable(") + value + ")"), "locked");
    EXPECT_THAT(Error(std::string("getmetatable(") + value + ").__gc = function() end"),
                HasSubstr("attempt to index a string value"));
    EXPECT_THAT(Error(std::string("setmetatable(") + value + ", {})"),
                HasSubstr("bad argument #1 to 'setmetatable' (table expected, got "));
  }
  // The owned copies are still freed by the binding's own finalizer.
  ASSERT_TRUE(Runs(lua, "for i = 1, 10 do MakeTracked() end collectgarbage()"));
  // live is 0: the copies made by the loop above and by the checks inside it were collected by
  // this collectgarbage.
  EXPECT_EQ(Tracked::live, 0);
}

// The global kept is never released by a script, so its copy lives until the State is destroyed at
// the end of the block. Destroying the State brings live back to 0.
TEST(LuaUsertypeLifetimeTest, OwnedCopiesDieWithTheState) {
  {
    lua::State lua;
    lua.NewUsertype<Tracked>("Tracked");
    lua.SetFunction("MakeTracked", [] { return Tracked{}; });
    ASSERT_TRUE(Runs(lua, "kept = MakeTracked()"));
    EXPECT_EQ(Tracked::live, 1);
  }
  EXPECT_EQ(Tracked::live, 0);
}

}  // namespace
