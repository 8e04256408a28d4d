// Drawing an object as its model: the entry, the textures, the frames and the placement.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "console/cvar_table.h"
#include "game/d_main.h"
#include "hardware/hw_drv.h"
#include "hardware/hw_light.h"
#include "hardware/hw_model.h"
#include "hardware/hw_model_texture.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "render/r_bsp.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "render/r_things.h"
#include "resources/r_patch.h"
#include "screen/screen.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

namespace
{

// The animation sets shown as sprites whatever the model list says: SIGN, SIGL, SSIG, XTRA and TALK.
constexpr uint8_t kFirstSpriteOnlySet = 29, kLastSpriteOnlySet = 33;
// A frame with more than this many tics left is held still; blending toward the next one starts
// within the last eight.
constexpr float kMaxBlendTics = 8;

float ToFloat(fixed16_t value)
{
	return static_cast<float>(value) / FRACUNIT;
}

// A full turn is 2^32 units, so 0x40000000 gives 90 degrees. The product is formed in double
// because a float cannot hold all 32 bits of the angle.
float Degrees(binangle_t angle)
{
	return static_cast<float>(static_cast<double>(angle) * 360.0 / 4294967296.0);
}

// A true result also promises a non-null skin, which callers rely on when they read mobj.skin.
bool IsCharacter(const mobj_t &mobj)
{
	return mobj.skin && mobj.sprite == SPR_PLAY;
}

// The index comes from the pointer's distance to the start of the skin table; -1 stands for a
// pointer outside it.
int32_t SkinNumber(const mobj_t &mobj)
{
	const std::ptrdiff_t n = mobj.skin - skins;
	return n >= 0 && n < MAXSKINS ? static_cast<int32_t>(n) : -1;
}

const state_t *NextState(const state_t &state)
{
	return state.nextstate > 0 && state.nextstate < NUMSTATES ? &states[state.nextstate] : nullptr;
}

// The number of sprite frames the skin has for an animation set.
uint32_t SkinFrames(const mobj_t &mobj, uint8_t spr2)
{
	const uint64_t frames = mobj.skin->sprites[spr2].numframes;
	// The cap matches the 256 places of modelspr2frames_t.
	return static_cast<uint32_t>(std::min<uint64_t>(frames, 256));
}

// Takes index already wrapped below count, while frame is the model frame shown now. The result is
// a model frame, or -1 for no blending.
int32_t Sprite2Next(const modelspr2frames_t &set, const mobj_t &mobj, uint32_t index, uint32_t count, int32_t frame)
{
	if (!set.interpolate)
		return -1;
	const state_t &state = *mobj.state;
	// Without FF_ANIMATE the next frame comes from the next state, so blending is allowed only if
	// that state resolves to the same animation set. Otherwise the model would move toward a pose
	// of another animation.
	if (!(state.frame & FF_ANIMATE))
	{
		const state_t *next = NextState(state);
		if (!next || next->sprite != SPR_PLAY ||
			P_GetSkinSprite2(mobj.skin, static_cast<uint8_t>(next->frame & FF_FRAMEMASK), mobj.player) != mobj.sprite2)
			return -1;
	}
	uint32_t nextindex = index + 1;
	const bool endstate = state.frame & FF_SPR2ENDSTATE;
	if (nextindex >= count)
	{
		if (endstate && frame == 0)
			return -1;
		// Past the last frame a set starts over, unless the state ends on it: with 4 frames and
		// index 3, the next is 0, or 3 again with FF_SPR2ENDSTATE.
		nextindex = endstate ? index : 0;
	}
	return set.frames[nextindex % set.frames.size()];
}

int32_t PlainNext(const model_t &model, const mobj_t &mobj, int32_t frame, uint32_t count)
{
	// The range check must come first, as the flag array has only MODEL_MAXINTERPFRAMES places.
	if (frame < 0 || frame >= MODEL_MAXINTERPFRAMES || !model.interpolate[frame])
		return -1;
	const state_t &state = *mobj.state;
	if (state.frame & FF_ANIMATE)
	{
		const int32_t first = static_cast<int32_t>(state.frame & FF_FRAMEMASK);
		const int32_t next = frame + 1;
		// An animated state runs from its first frame through var1 more. With first 2 and var1 3
		// it shows 2 to 5, and after 5 the next is 2. The caller keeps count at 1 or more, so the
		// remainder is defined.
		return next > first + state.var1 ? first % static_cast<int32_t>(count) : next;
	}
	const state_t *next = NextState(state);
	if (!next || next->sprite == SPR_NULL)
		return -1;
	return static_cast<int32_t>((next->frame & FF_FRAMEMASK) % count);
}

} // namespace

void adjustTextureCoords(model_t &model, const glpicture_t &picture)
{
	for (mesh_t &mesh : model.meshes)
	{
		mesh.uvs.resize(mesh.baseuvs.size());
		for (std::size_t i = 0; i + 1 < mesh.baseuvs.size(); i += 2)
		{
			mesh.uvs[i] = mesh.baseuvs[i] * picture.extent_s;
			mesh.uvs[i + 1] = mesh.baseuvs[i + 1] * picture.extent_t;
		}
	}
	model.max_s = picture.extent_s;
	model.max_t = picture.extent_t;
}

modelframes_t HWR_ModelFrames(const md2_t &entry, const mobj_t &mobj, fixed16_t renderfrac)
{
	modelframes_t out;
	// The default result shows frame 0 with no next frame.
	if (!entry.model || !mobj.state || entry.model->meshes.empty())
		return out;
	const model_t &model = *entry.model;
	const state_t &state = *mobj.state;
	const bool animate = state.frame & FF_ANIMATE;
	// Animated states time each frame by var2 and anim_duration; others use the tics of the state
	// and of the object.
	out.duration = static_cast<float>(animate ? state.var2 : state.tics);
	out.tics = static_cast<float>(animate ? mobj.anim_duration : mobj.tics);
	const uint32_t index = mobj.frame & FF_FRAMEMASK;
	const bool sprite2 = IsCharacter(mobj) && model.spr2frames;
	const modelspr2frames_t *set = nullptr;
	uint32_t count;
	if (sprite2)
	{
		const uint8_t s = HWR_GetModelSprite2(&entry, mobj.sprite2);
		set = &(*model.spr2frames)[s];
		// At least 1, so the remainder below never divides by zero; an empty set then shows its
		// zero-filled first place, model frame 0.
		count = std::max<uint32_t>(1, std::min<uint32_t>(set->numframes, SkinFrames(mobj, s)));
		out.frame = set->frames[index % count];
	}
	else
	{
		count = static_cast<uint32_t>(std::max(1, model.meshes[0].numFrames));
		out.frame = static_cast<int32_t>(index);
	}
	// Taking off the part of the tic already passed keeps the blend moving between tics: 3 tics
	// left at half a tic gives 2.5.
	out.tics -= ToFloat(renderfrac);
	if (out.tics > out.duration || out.tics > kMaxBlendTics)
		return out;
	// The duration is cut to the same limit as the tics, so the blend covers its whole range
	// within those last tics.
	out.duration = std::min(out.duration, kMaxBlendTics);
	out.nextframe = sprite2 ? Sprite2Next(*set, mobj, index % count, count, out.frame)
							: PlainNext(model, mobj, out.frame, count);
	return out;
}

// A character whose skin has no listed model falls back to the row of the player sprite, which may
// itself be marked notfound; the caller checks that.
md2_t *HWR_ModelEntry(mobj_t &mobj)
{
	if (IsCharacter(mobj))
	{
		const int32_t skin = SkinNumber(mobj);
		if (skin >= 0 && !md2_playermodels[skin].notfound)
		{
			md2_playermodels[skin].skin = skin;
			return &md2_playermodels[skin];
		}
		return &md2_models[SPR_PLAY];
	}
	return mobj.sprite >= 0 && mobj.sprite < NUMSPRITES ? &md2_models[mobj.sprite] : nullptr;
}

namespace
{

bool HasOwnTexture(const md2_t &entry)
{
	return entry.texture && !entry.notexturefile && entry.texture->mipmap.data;
}

// Loads the entry's model on first use; false when there is none to draw.
bool ReadyModel(md2_t &entry, const hwmodelsprite_t &sprite)
{
	// A failed load is remembered, so the file is not looked for again on each draw. Resetting the
	// row clears the mark.
	if (entry.error)
		return false;
	if (entry.model)
		return true;
	char path[64];
	std::snprintf(path, sizeof path, "models/%s", entry.filename);
	entry.model = md2_readModel(path);
	if (!entry.model)
	{
		entry.error = true;
		return false;
	}
	model_t &model = *entry.model;
	// With no texture of its own the model wears the sprite's patch, so its coordinates are fitted
	// before the buffers are made. The vbo_ values are copied after that and record which fit the
	// buffers hold.
	if (!HasOwnTexture(entry) && sprite.gpatch && sprite.gpatch->hardware)
		adjustTextureCoords(model, *sprite.gpatch->hardware);
	model.vbo_max_s = model.max_s;
	model.vbo_max_t = model.max_t;
	HWD(CreateModelVBOs)(&model);
	return true;
}

void BindTextures(md2_t &entry, const hwmodelsprite_t &sprite)
{
	mobj_t &mobj = *sprite.mobj;
	model_t &model = *entry.model;
	if (HasOwnTexture(entry))
	{
		int32_t translation = TC_DEFAULT;
		bool special = true;
		if (IsCharacter(mobj))
		{
			translation = SkinNumber(mobj);
			if (!R_CanShowSkinInDemo(translation))
			{
				// A skin that may not be shown in the demo gets this translation, and clearing
				// special stops flashing or colorizing from replacing it.
				translation = TC_BLINK;
				special = false;
			}
		}
		if (special && R_ThingIsFlashing(&mobj))
			translation = TC_HITLAG;
		else if (special && mobj.colorized && mobj.color)
			translation = TC_RAINBOW;
		modeltexture_t *blend = entry.noblendfile ? nullptr : entry.blendtexture.get();
		HWR_GetBlendedTexture(entry.texture.get(), blend, translation, sprite.colormap, mobj.color);
		return;
	}
	if (!sprite.gpatch)
		return;
	// The same model can be drawn with different patches, so the coordinates are refitted only
	// when the used share of the texture changes.
	if (const glpicture_t *picture = sprite.gpatch->hardware)
		if (model.max_s != picture->extent_s || model.max_t != picture->extent_t)
			adjustTextureCoords(model, *picture);
	HWR_GetMappedPatch(sprite.gpatch, sprite.colormap);
}

// Whether the object's shown frame turns with it (rotations, or paper).
bool TurnsWithObject(const mobj_t &mobj, bool paper)
{
	if (paper)
		return true;
	const spritedefinition_t *definition = nullptr;
	if (IsCharacter(mobj))
		definition = &mobj.skin->sprites[mobj.sprite2];
	else if (sprites && mobj.sprite >= 0 && mobj.sprite < NUMSPRITES)
		definition = &sprites[mobj.sprite];
	const uint32_t frame = mobj.frame & FF_FRAMEMASK;
	if (!definition || !definition->framelist || frame >= definition->numframes)
		return false;
	const uint8_t mode = definition->framelist[frame].rotationmode;
	return mode != ROTMODE_SINGLE && mode != ROTMODE_NONE;
}

FViewTransform Placement(const md2_t &entry, const mobj_t &mobj, const mobjdrawstate_t &at, bool vflip, bool paper)
{
	FViewTransform p{};
	p.x = ToFloat(at.x);
	p.y = ToFloat(at.y) + entry.offset;
	// A flipped object is placed by its top instead of its feet.
	p.z = ToFloat(at.z) + (vflip ? ToFloat(mobj.height) : 0);
	// A frame without rotations looks the same from all sides as a sprite, so its model is turned
	// to face the viewer instead of following the object's angle.
	const binangle_t angley = TurnsWithObject(mobj, paper) ? at.angle : R_PointToAngle(at.x, at.y) - ANGLE_180;
	p.angley = Degrees(angley);
	const binangle_t roll = R_ModelRotationAngle(&mobj, viewplayer);
	if (roll)
	{
		p.roll = 1;
		p.rollangle = Degrees(roll);
		p.centerx = ToFloat(mobj.radius / 2);
		p.centery = ToFloat(mobj.height / 2);
		// The roll axis depends on the angle between the view and the model, so it is worked out
		// from the heading chosen above.
		const float turn = Degrees(viewangle - angley) * std::numbers::pi_v<float> / 180.0f;
		p.rollx = std::cos(turn);
		p.rollz = std::sin(turn);
	}
	p.anglez = Degrees(mobj.pitch);
	p.anglex = Degrees(mobj.roll);
	// The sprite's sideways offset is applied across the view direction. At view angle 0 the whole
	// of side goes to y; at 90 degrees it goes to negative x.
	const float view = Degrees(viewangle) * std::numbers::pi_v<float> / 180.0f;
	const float side = ToFloat(FixedMul(at.spritexoffset, FixedMul(at.spritexscale, at.scale)));
	p.x += -std::sin(view) * side;
	p.y += std::cos(view) * side;
	p.z += ToFloat(FixedMul(at.spriteyoffset, FixedMul(at.spriteyscale, at.scale)));
	return p;
}

mobjdrawstate_t Position(const mobj_t &mobj)
{
	mobjdrawstate_t at{};
	R_InterpolateMobjState(&mobj, R_UsingFrameInterpolation() && !paused ? rendertimefrac : FRACUNIT, &at);
	if (mobj.hitlag > 0 && (mobj.eflags & MFE_DAMAGEHITLAG))
	{
		// With FRACUNIT at 65536, each tic of hitlag adds about a twentieth of the momentum: 4
		// tics left give 13104, about 0.2. The sign changes every tic, so the object shakes around
		// its place and settles as hitlag runs down.
		fixed16_t shake = mobj.hitlag * 3276;
		if (leveltime & 1)
			shake = -shake;
		at.x += FixedMul(mobj.momx, shake);
		at.y += FixedMul(mobj.momy, shake);
		at.z += FixedMul(mobj.momz, shake);
	}
	return at;
}

int32_t EntryLight(const lightlist_t &entry, const sector_t &sector)
{
	// A list entry without a light level of its own uses the sector's, and neither goes above 255.
	return std::min<int32_t>(entry.lightlevel ? *entry.lightlevel : sector.lightlevel, 255);
}

// The object lit as its sprite would be, for the model's program (its own directional light).
void LightModel(FSurfaceInfo &surface, const mobj_t &mobj)
{
	std::fill_n(surface.poly_color, 4, uint8_t{255});
	if (!mobj.subsector || !mobj.subsector->sector)
		return;
	const sector_t &sector = *mobj.subsector->sector;
	int32_t light = 255;
	const bool overridden = HWR_OverrideObjectLightLevel(&mobj, &light);
	const bool fullbright = R_ThingIsFullBright(&mobj);
	const customcolormap_t *colormap = nullptr;
	if (sector.numlights > 0 && sector.lightlist)
	{
		// The light is taken at the object's top, where its height ends, not at its feet.
		const lightlist_t &entry = sector.lightlist[R_GetPlaneLight(&sector, mobj.z + mobj.height, false)];
		if (!overridden)
			light = EntryLight(entry, sector);
		if (!fullbright && entry.extra_colormap)
			colormap = *entry.extra_colormap;
	}
	else if (!overridden)
	{
		light = std::min<int32_t>(sector.lightlevel, 255);
		colormap = sector.colormap;
	}
	// An overridden light level is final, so the distance and angle adjustments are left out for
	// it.
	if (!overridden)
	{
		const hwobjectlight_t object{&mobj, false, mobj.angle, false, R_PointToDist(mobj.x, mobj.y), vid.width};
		HWR_ObjectLightLevelPost(object, &sector, &light, true);
	}
	const bool directional = P_SectorUsesDirectionalLighting(&sector) && !fullbright &&
		R_ThingModelUsesDirectionalLighting(&mobj);
	HWR_Lighting(&surface, light, colormap, directional);
}

// The render flags win over the frame's flags. A non-zero style is raised by one, so raw 1 returns
// 2, 0 means no style, and 1 is never returned.
int32_t BlendStyle(const mobj_t &mobj)
{
	uint32_t blend = (mobj.renderflags & RF_BLENDMASK) >> RF_BLENDSHIFT;
	if (!blend)
		blend = (mobj.frame & FF_BLENDMASK) >> FF_BLENDSHIFT;
	return blend ? static_cast<int32_t>(blend) + 1 : 0;
}

// As with the blend style, the object's render flags hide the level stored in its frame.
int32_t TranslucencyLevel(const mobj_t &mobj)
{
	if (mobj.renderflags & RF_TRANSMASK)
		return static_cast<int32_t>((mobj.renderflags & RF_TRANSMASK) >> RF_TRANSSHIFT);
	return static_cast<int32_t>((mobj.frame & FF_TRANSMASK) >> FF_TRANSSHIFT);
}

} // namespace

// Each refusal comes before the draw call, so on false nothing has been drawn and the caller can
// show the sprite. Textures must be loaded before ReadyModel, which asks whether the model has its
// own to decide how to fit the coordinates.
bool HWR_DrawModel(const hwmodelsprite_t &sprite)
{
	if (!cv_glmodels.value || sprite.precip || !sprite.mobj)
		return false;
	mobj_t &mobj = *sprite.mobj;
	// The super bit is removed so that both variants of a sprite-only set are caught.
	const uint8_t set = mobj.sprite2 & ~FF_SPR2SUPER;
	if (IsCharacter(mobj) && set >= kFirstSpriteOnlySet && set <= kLastSpriteOnlySet)
		return false;
	if (TranslucencyLevel(mobj) > 9)
		return false;
	// Two flips cancel out: the model is flipped only when exactly one of the object's own state
	// and its render flags asks for it.
	const bool vflip = ((mobj.eflags & MFE_VERTICALFLIP) != 0) != ((mobj.renderflags & RF_VERTICALFLIP) != 0);
	const bool hflip = (mobj.mirrored != 0) != ((mobj.renderflags & RF_HORIZONTALFLIP) != 0);
	const bool paper = (mobj.renderflags & RF_PAPERSPRITE) && !(mobj.renderflags & RF_FLOORSPRITE);
	const mobjdrawstate_t at = Position(mobj);
	md2_t *entry = HWR_ModelEntry(mobj);
	if (!entry || entry->notfound || entry->scale < 0)
		return false;
	HWR_LoadModelTexture(*entry);
	if (HasOwnTexture(*entry) &&
		(!entry->blendtexture || !entry->blendtexture->mipmap.data || !entry->blendtexture->mipmap.downloaded) &&
		!entry->noblendfile)
		md2_loadBlendTexture(*entry);
	if (!ReadyModel(*entry, sprite))
		return false;
	BindTextures(*entry, sprite);
	const modelframes_t frames = HWR_ModelFrames(*entry, mobj, rendertimefrac);
	FViewTransform p = Placement(*entry, mobj, at, vflip, paper);
	p.flip = sprite.viewflip;
	p.mirror = sprite.viewmirror;
	// The list's scale multiplies the object's; the sprite's x and y scales are then applied
	// separately in the draw call. An object at 0.5 with a listed scale of 3 is drawn at 1.5.
	const float scale = ToFloat(at.scale) * entry->scale;
	FSurfaceInfo surface{};
	LightModel(surface, mobj);
	surface.polyflags = HWR_SurfaceBlend(BlendStyle(mobj), TranslucencyLevel(mobj), &surface);
	HWD(SetShader)(SHADER_MODEL);
	HWD(DrawModel)
	(entry->model.get(), frames.frame, frames.nextframe, &p, vflip, hflip, frames.duration, frames.tics,
		ToFloat(at.spritexscale) * scale, ToFloat(at.spriteyscale) * scale, &surface);
	return true;
}
