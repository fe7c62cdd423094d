#pragma once
// The composition root: the one place where systems of different subsystems are linked. Each
// system that needs another declares what it needs next to itself (its Links struct of
// callbacks and weak pointers; the engine loop's are DECS's EngineLinks); WireSystems fills
// those in once every system is registered, so the
// order of registration decides nothing. Nothing in the product finds a system by its type name
// or looks another system up itself. The few links a system needs during its Init are handed to
// it at registration instead (app/system_registration.cpp: the window's settings, the window's
// input). A later subsystem adds its links here.
//
// A link whose system is missing is left empty, and every system names the links it lacks
// (BaseSystem::MissingLinks), one line per link:
//   SystemWiring : 'class RingSystem' has no link 'actionLists'
// For the whole game (WireSystems) such a link, or an empty link of the engine loop (named
// 'class DECS'), stops start-up with those lines; on a partial set of systems (LinkSystems) the
// systems' lines are reported on standard error.
//
// Every callback made here holds the system it reaches weakly (it does nothing, or answers as
// the system's absence would, once that system is gone); the render context's teardown steps
// keep what they release until they have run.

#include <functional>

class DECS;
class RenderContext;
class SystemManager;

// Runs once every link is filled and before they are checked: a test's way to leave one out.
using LinkAdjustment = std::function<void(const SystemManager&)>;

// Links the registered game systems to each other, to the engine loop and to the render
// context, builds the load context entities load with (the render context's resource cache,
// the sound, document and scene systems) and loads the systems' own resources from the cache
// (the render context gets the teardown steps of everything that holds on to it), and the links
// LinkSystems fills. Throws std::runtime_error naming each system and link left empty, one
// line each (the context's renderer and post-processing chain are checked as the systems are):
// the whole game is expected, and a system that is missing leaves the links to it empty.
void WireSystems(DECS& decs, RenderContext& context, const LinkAdjustment& adjustLinks = {});

// The links between systems that need no render context: the settings and the window, the
// sound, the cameras, the sprite texts, the rings and the scripts' API (the rings and the scripts
// make prefabs through the scene system's load context, which WireSystems hands it). Works on
// whichever systems are registered: a system that is missing leaves the links to it empty. Ends by
// reporting every link any registered system still lacks.
void LinkSystems(DECS& decs);
