/*
 * Turns one component's JSON section into a component value, with one reader per component class.
 * Each reader default-constructs its component, hands ReadRecord the section with a table pairing
 * each JSON key with the address of the member it fills, and returns the component. Every key is
 * spelled exactly as its member, leading underscore and case included. Members missing from a
 * table are not touched by the reader, so they keep what the constructor gave them.
 * ResolveParticleResources is the only function here that uses resources: it turns an emitter's
 * paths into handles once the emitter has been read.
 */
#include "components/component_readers.h"

#include "components/field_binding.h"
#include "engine/resource_provider.h"

using nlohmann::json;

// The sheet size and the animation list are only stored here; the animation files are loaded later
// by the entity reader's LoadAnimations step, which runs on the returned group.
AnimationGroup ReadAnimationGroup(const json& section) {
  AnimationGroup group;
  // ReadRecord writes through the member addresses in this table. If it throws part-way, the
  // partly filled group is discarded as the exception leaves this function, and the caller never
  // receives it.
  ReadRecord(section, {{"_sheetWidth", &group._sheetWidth},
                       {"_sheetHeight", &group._sheetHeight},
                       {"_animList", &group._animList}});
  return group;
}

Camera ReadCamera(const json& section) {
  Camera camera;  // computes the projection from the defaults
  ReadRecord(section, {{"_mode", &camera._mode},
                       {"_zoom", &camera._zoom},
                       {"_nearPlane", &camera._nearPlane},
                       {"_farPlane", &camera._farPlane},
                       {"_frameBuffer", &camera._frameBuffer}});
  return camera;
}

Collider ReadCollider(const json& section) {
  Collider collider;
  // Shape keys are read independently: `_size` and `_radius` are both taken from the section
  // whatever `_type` holds, and nothing here checks them against the shape.
  ReadRecord(section, {{"_type", &collider._type},
                       {"_offset", &collider._offset},
                       {"_size", &collider._size},
                       {"_trigger", &collider._trigger},
                       {"_radius", &collider._radius},
                       {"_isActive", &collider._isActive},
                       {"_layer", &collider._layer}});
  return collider;
}

Light ReadLight(const json& section) {
  Light light;
  // No key depends on another, and `_type` does not choose which of the rest are read. The entity
  // reader runs no load step for Light, so the light is added as read.
  ReadRecord(section, {{"_targetFramebuffer", &light._targetFramebuffer},
                       {"_type", &light._type},
                       {"_color", &light._color},
                       {"_strength", &light._strength},
                       {"_radii", &light._radii},
                       {"_direction", &light._direction},
                       {"_angle", &light._angle},
                       {"_positionOffset", &light._positionOffset}});
  return light;
}

LuaScript ReadLuaScript(const json& section) {
  LuaScript script;
  // `_functions` is only stored. The entity reader's CheckScriptSystem step runs afterwards and
  // prints a warning when the script system is missing, but it never rejects the component.
  ReadRecord(section, {{"_scriptPath", &script._scriptPath}, {"_functions", &script._functions}});
  return script;
}

LuaScriptContainer ReadLuaScriptContainer(const json& section) {
  LuaScriptContainer container;
  // Only the list is read and BuildScriptMap is not called here; the entity reader calls it on the
  // returned container before adding it.
  ReadRecord(section, {{"_scriptList", &container._scriptList}});
  return container;
}

MaterialComponent ReadMaterialComponent(const json& section) {
  MaterialComponent material;
  // Each override flag and its value are separate keys, read independently, so a section may give
  // `_diffuseOverride` without `_overrideDiffuse` or the reverse. The material handle is taken
  // from `_path` later by the entity reader's LoadMaterial step.
  ReadRecord(section, {{"_path", &material._path},
                       {"_overrideAmbient", &material._overrideAmbient},
                       {"_overrideDiffuse", &material._overrideDiffuse},
                       {"_overrideSpecular", &material._overrideSpecular},
                       {"_overrideShininess", &material._overrideShininess},
                       {"_ambientOverride", &material._ambientOverride},
                       {"_diffuseOverride", &material._diffuseOverride},
                       {"_specularOverride", &material._specularOverride},
                       {"_shininess", &material._shininess}});
  return material;
}

MeshComponent ReadMeshComponent(const json& section) {
  MeshComponent mesh;
  // `_path` only names the mesh; the mesh itself is loaded by the entity reader's LoadMesh step,
  // which calls Reload on the returned component.
  ReadRecord(section, {{"_path", &mesh._path}, {"_offset", &mesh._offset}});
  return mesh;
}

ModelList ReadModelList(const json& section) {
  ModelList list;
  // The single key names the model list file, which is opened afterwards by LoadModelFile in the
  // entity reader's LoadModelList step.
  ReadRecord(section, {{"_path", &list._path}});
  return list;
}

Parent ReadParent(const json& section) {
  Parent parent;
  // `_alias` is stored as text, and nothing in this reader looks up the entity it names.
  ReadRecord(section, {{"_alias", &parent._alias}});
  return parent;
}

ParticleEmitter ReadParticleEmitter(const json& section) {
  ParticleEmitter emitter;
  // The table holds 49 keys, read with no checks between them. `_maxParticles` is taken unbounded,
  // and the entity reader caps it to ParticleEmitter::kMaxPoolSize afterwards. The three paths
  // stay strings until ResolveParticleResources turns them into handles.
  ReadRecord(section, {{"_emitByParentVelocity", &emitter._emitByParentVelocity},
                       {"_velocityEmissionThreshold", &emitter._velocityEmissionThreshold},
                       {"_emissionRate", &emitter._emissionRate},
                       {"_prewarmTime", &emitter._prewarmTime},
                       {"_maxParticles", &emitter._maxParticles},
                       {"_lifetimeRange", &emitter._lifetimeRange},
                       {"_meshPath", &emitter._meshPath},
                       {"_materialPath", &emitter._materialPath},
                       {"_useAnimationComponentTexture", &emitter._useAnimationComponentTexture},
                       {"_freezeAnimationFrame", &emitter._freezeAnimationFrame},
                       {"_texturePath", &emitter._texturePath},
                       {"_emissionShape", &emitter._emissionShape},
                       {"_emissionBounds", &emitter._emissionBounds},
                       {"_offset", &emitter._offset},
                       {"_startVelocityRange", &emitter._startVelocityRange},
                       {"_endVelocityRange", &emitter._endVelocityRange},
                       {"_accelerationRange", &emitter._accelerationRange},
                       {"_rotationMode", &emitter._rotationMode},
                       {"_initialRotation", &emitter._initialRotation},
                       {"_rotationRange", &emitter._rotationRange},
                       {"_startAngularVelocityRange", &emitter._startAngularVelocityRange},
                       {"_endAngularVelocityRange", &emitter._endAngularVelocityRange},
                       {"_angularAccelerationRange", &emitter._angularAccelerationRange},
                       {"_scaleMode", &emitter._scaleMode},
                       {"_startScaleRange", &emitter._startScaleRange},
                       {"_endScaleRange", &emitter._endScaleRange},
                       {"_scaleModifiers", &emitter._scaleModifiers},
                       {"_noiseModifiers", &emitter._noiseModifiers},
                       {"_turbulenceModifiers", &emitter._turbulenceModifiers},
                       {"_randomColors", &emitter._randomColors},
                       {"_constantColorR", &emitter._constantColorR},
                       {"_constantColorG", &emitter._constantColorG},
                       {"_constantColorB", &emitter._constantColorB},
                       {"_constantColorA", &emitter._constantColorA},
                       {"_startColorRange", &emitter._startColorRange},
                       {"_startColorRange2", &emitter._startColorRange2},
                       {"_endColorRange", &emitter._endColorRange},
                       {"_endColorRange2", &emitter._endColorRange2},
                       {"_mathEquation", &emitter._mathEquation},
                       {"_renderMode", &emitter._renderMode},
                       {"_transparent", &emitter._transparent},
                       {"_scaleCurve", &emitter._scaleCurve},
                       {"_colorCurve", &emitter._colorCurve},
                       {"_particleSpace", &emitter._particleSpace},
                       {"_active", &emitter._active},
                       {"_burstMode", &emitter._burstMode},
                       {"_burstDuration", &emitter._burstDuration},
                       {"_destroyOnCompletion", &emitter._destroyOnCompletion},
                       {"_clearParticlesOnComplete", &emitter._clearParticlesOnComplete}});
  // `currentEmissionRate` is not among the keys, so an emitter returned from here keeps that
  // member's constructed value until ResolveParticleResources copies `_emissionRate` into it.
  return emitter;
}

Physics ReadPhysics(const json& section) {
  Physics physics;
  // The entity reader runs no load step for Physics, so all nine values, mass and damping
  // included, are added as read with no range check.
  ReadRecord(section, {{"_velocity", &physics._velocity},
                       {"_acceleration", &physics._acceleration},
                       {"_linearDamping", &physics._linearDamping},
                       {"_angularVelocity", &physics._angularVelocity},
                       {"_angularAcceleration", &physics._angularAcceleration},
                       {"_angularDamping", &physics._angularDamping},
                       {"_mass", &physics._mass},
                       {"_isKinematic", &physics._isKinematic},
                       {"_gravityMultiplier", &physics._gravityMultiplier}});
  return physics;
}

Prefab ReadPrefab(const json& section) {
  Prefab prefab;
  // The entity reader takes a Prefab section only from an entity object (kOwn). The `_prefabAlias`
  // read here is the name it later checks with IsSafeDataName and turns into a prefab file path.
  ReadRecord(section, {{"_prefabAlias", &prefab._prefabAlias}});
  return prefab;
}

RMLDocument ReadRMLDocument(const json& section) {
  RMLDocument document;
  // Both values are stored as given; the document named by `_path` is loaded afterwards by the
  // entity reader's LoadDocument step.
  ReadRecord(section, {{"_path", &document._path}, {"_isMenuDocument", &document._isMenuDocument}});
  return document;
}

SceneIdentifier ReadSceneIdentifier(const json& section) {
  SceneIdentifier identifier;
  // As with Prefab, the entity reader takes this section only from an entity object, never from a
  // prefab file.
  ReadRecord(section, {{"_sceneName", &identifier._sceneName}});
  return identifier;
}

Sequence ReadSequence(const json& section) {
  Sequence sequence;
  // The entity reader reads Sequence sections only from prefab files (kPrefab) and then calls
  // LoadTemplate on the result. `_BPM`, `_duration` and `_numInstruments` are stored without any
  // check of their values.
  ReadRecord(section, {{"_path", &sequence._path},
                       {"_BPM", &sequence._BPM},
                       {"_duration", &sequence._duration},
                       {"_numInstruments", &sequence._numInstruments}});
  return sequence;
}

SoundBank ReadSoundBank(const json& section) {
  SoundBank bank;
  // `_pairs` is stored as read; the sounds it names are loaded by SoundBank::Load in the entity
  // reader's LoadSoundBank step.
  ReadRecord(section, {{"_loop", &bank._loop}, {"_pairs", &bank._pairs}});
  return bank;
}

SoundEmitter ReadSoundEmitter(const json& section) {
  SoundEmitter emitter;
  // The inner and outer radii and volumes are separate keys stored as given, and nothing here
  // checks that the inner radius lies within the outer one.
  ReadRecord(section, {{"_soundAlias", &emitter._soundAlias},
                       {"_innerRadius", &emitter._innerRadius},
                       {"_outerRadius", &emitter._outerRadius},
                       {"_innerVol", &emitter._innerVol},
                       {"_outerVol", &emitter._outerVol},
                       {"_decayFactor", &emitter._decayFactor},
                       {"_panningMultiplier", &emitter._panningMultiplier},
                       {"_looping", &emitter._looping},
                       {"_interval", &emitter._interval}});
  return emitter;
}

SpriteText ReadSpriteText(const json& section) {
  SpriteText text;
  // No load step follows in the entity reader, so the text and both anchors are added exactly as
  // read.
  ReadRecord(section,
             {{"_text", &text._text}, {"_anchorX", &text._anchorX}, {"_anchorY", &text._anchorY}});
  return text;
}

TTF ReadTTF(const json& section) {
  TTF text;
  // The font file named by `_fontFilePath` is not opened here, and the entity reader runs no load
  // step for TTF.
  ReadRecord(section, {{"_fontFilePath", &text._fontFilePath},
                       {"_fontSize", &text._fontSize},
                       {"_text", &text._text},
                       {"_anchor", &text._anchor},
                       {"_color", &text._color},
                       {"_color2", &text._color2},
                       {"_alignment", &text._alignment}});
  return text;
}

TagContainer ReadTagContainer(const json& section) {
  TagContainer tags;
  // `_tags` is the only key; a section without it leaves the container with its constructed tags.
  ReadRecord(section, {{"_tags", &tags._tags}});
  return tags;
}

TextureComponent ReadTextureComponent(const json& section) {
  TextureComponent texture;
  // The four interpolation modes and two repeat modes are stored for the two textures. The image
  // files are loaded afterwards by LoadTextures, which the entity reader runs on the returned
  // component.
  ReadRecord(section, {{"_albedoPath", &texture._albedoPath},
                       {"_normalPath", &texture._normalPath},
                       {"_minAlbedoInterpolationMode", &texture._minAlbedoInterpolationMode},
                       {"_maxAlbedoInterpolationMode", &texture._maxAlbedoInterpolationMode},
                       {"_minNormalInterpolationMode", &texture._minNormalInterpolationMode},
                       {"_maxNormalInterpolationMode", &texture._maxNormalInterpolationMode},
                       {"_albedoRepeatMode", &texture._albedoRepeatMode},
                       {"_normalRepeatMode", &texture._normalRepeatMode}});
  return texture;
}

Tilemap ReadTilemap(const json& section) {
  Tilemap tilemap;
  // All three values are stored as given; the tile file is read afterwards by the entity reader's
  // LoadTiles step through LoadTileFile.
  ReadRecord(section, {{"_path", &tilemap._path},
                       {"_trailMapPath", &tilemap._trailMapPath},
                       {"_foliageData", &tilemap._foliageData}});
  return tilemap;
}

Transform ReadTransform(const json& section) {
  Transform transform;
  // All nine keys are plain stored values and no load step follows. Transform is first in the
  // entity reader's table, so it is the first component added to an entity.
  ReadRecord(section, {{"_position", &transform._position},
                       {"_rotation", &transform._rotation},
                       {"_scale", &transform._scale},
                       {"_string", &transform._string},
                       {"_speed", &transform._speed},
                       {"_pair", &transform._pair},
                       {"_pairSet", &transform._pairSet},
                       {"_depthModifier", &transform._depthModifier},
                       {"_useModifierMatrix", &transform._useModifierMatrix}});
  return transform;
}

WindEmitter ReadWindEmitter(const json& section) {
  WindEmitter wind;
  // "_strenghVariationDelta" is the key files use for the delta.
  ReadRecord(section, {{"_type", &wind._type},
                       {"_directionAngle", &wind._directionAngle},
                       {"_strength", &wind._strength},
                       {"_strengthVariationRange", &wind._strengthVariationRange},
                       {"_strenghVariationDelta", &wind._strenghVariationDelta},
                       {"_radius", &wind._radius},
                       {"_resolution", &wind._resolution},
                       {"_movingVelocityThreshold", &wind._movingVelocityThreshold},
                       {"_offset", &wind._offset}});
  return wind;
}

void ResolveParticleResources(ParticleEmitter& emitter, ResourceProvider& resources) {
  // Each call overwrites all three handles and the working rate. Calling it again after the paths
  // change takes fresh handles, and any run-time change to the working rate is replaced by
  // `_emissionRate`.
  emitter.meshHandle = resources.GetMesh(emitter._meshPath);
  emitter.materialHandle = resources.GetMaterial(emitter._materialPath);
  emitter.textureHandle =
      resources.GetTexture(emitter._texturePath, texture_sampling::kNearest,
                           texture_sampling::kNearest, texture_sampling::kRepeat);
  emitter.currentEmissionRate = emitter._emissionRate;
}
