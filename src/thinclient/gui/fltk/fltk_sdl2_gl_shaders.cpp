#include "thinclient/gui/fltk/fltk_sdl2_gl_shaders.h"

// Every program binds "a_position" to attribute 0, "a_texCoord" to 1 and
// "a_color" to 2; the renderer relies on these locations.

const char GLES2_VertexSrc_Default[] = R"(
uniform mat4 u_projection;
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;

void main()
{
    v_texCoord = a_texCoord;
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    gl_PointSize = 1.0;
}
)";

const char GLES2_VertexSrc_Colors[] = R"(
uniform mat4 u_projection;
attribute vec2 a_position;
attribute vec4 a_color;
varying vec4 v_color;

void main()
{
    v_color = a_color;
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    gl_PointSize = 1.0;
}
)";

const char GLES2_FragmentSrc_SolidSrc[] = R"(
precision mediump float;
uniform vec4 u_color;

void main()
{
    gl_FragColor = u_color;
}
)";

// Textures go up as GL_RGBA bytes in their SDL memory order; each shader puts
// the channels back where the SDL format has them.
const char GLES2_FragmentSrc_TextureABGRSrc[] = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform vec4 u_modulation;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord);
    gl_FragColor *= u_modulation;
}
)";

const char GLES2_FragmentSrc_TextureARGBSrc[] = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform vec4 u_modulation;
varying vec2 v_texCoord;

void main()
{
    vec4 abgr = texture2D(u_texture, v_texCoord);
    gl_FragColor = abgr;
    gl_FragColor.r = abgr.b;
    gl_FragColor.b = abgr.r;
    gl_FragColor *= u_modulation;
}
)";

const char GLES2_FragmentSrc_TextureRGBSrc[] = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform vec4 u_modulation;
varying vec2 v_texCoord;

void main()
{
    vec4 abgr = texture2D(u_texture, v_texCoord);
    gl_FragColor = abgr;
    gl_FragColor.r = abgr.b;
    gl_FragColor.b = abgr.r;
    gl_FragColor.a = 1.0;
    gl_FragColor *= u_modulation;
}
)";

const char GLES2_FragmentSrc_TextureBGRSrc[] = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform vec4 u_modulation;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord);
    gl_FragColor.a = 1.0;
    gl_FragColor *= u_modulation;
}
)";

const char GLES2_FragmentSrc_TextureYUVSrc[] = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform sampler2D u_texture_u;
uniform sampler2D u_texture_v;
uniform vec4 u_modulation;
varying vec2 v_texCoord;

void main()
{
    float y = texture2D(u_texture, v_texCoord).r;
    float u = texture2D(u_texture_u, v_texCoord).r - 0.5;
    float v = texture2D(u_texture_v, v_texCoord).r - 0.5;
    gl_FragColor = vec4(y + 1.13983 * v,
                        y - 0.39465 * u - 0.58060 * v,
                        y + 2.03211 * u,
                        1.0);
    gl_FragColor *= u_modulation;
}
)";

const char GLES2_FragmentSrc_TextureNV12Src[] = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform sampler2D u_texture_u;
uniform vec4 u_modulation;
varying vec2 v_texCoord;

void main()
{
    float y = texture2D(u_texture, v_texCoord).r;
    vec4 uv = texture2D(u_texture_u, v_texCoord);
    float u = uv.r - 0.5;
    float v = uv.a - 0.5;
    gl_FragColor = vec4(y + 1.13983 * v,
                        y - 0.39465 * u - 0.58060 * v,
                        y + 2.03211 * u,
                        1.0);
    gl_FragColor *= u_modulation;
}
)";

const char GLES2_FragmentSrc_TextureNV21Src[] = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform sampler2D u_texture_u;
uniform vec4 u_modulation;
varying vec2 v_texCoord;

void main()
{
    float y = texture2D(u_texture, v_texCoord).r;
    vec4 vu = texture2D(u_texture_u, v_texCoord);
    float v = vu.r - 0.5;
    float u = vu.a - 0.5;
    gl_FragColor = vec4(y + 1.13983 * v,
                        y - 0.39465 * u - 0.58060 * v,
                        y + 2.03211 * u,
                        1.0);
    gl_FragColor *= u_modulation;
}
)";

// u_sg: the reference window row (counted upwards from the bottom of the
// viewport), then the fall of red and of green per row below it.
const char GLES2_FragmentSrc_SGSrc[] = R"(
precision mediump float;
uniform vec4 u_color;
uniform vec3 u_sg;

void main()
{
    float rows = gl_FragCoord.y - u_sg.x;
    if (rows == 0.0) {
        gl_FragColor = u_color;
    } else {
        gl_FragColor = vec4(u_color.r + rows * u_sg.y,
                            u_color.g + rows * u_sg.z,
                            u_color.b,
                            u_color.a);
    }
}
)";

const char GLES2_FragmentSrc_Colors[] = R"(
precision mediump float;
varying vec4 v_color;

void main()
{
    gl_FragColor = v_color;
}
)";

namespace {

constexpr GLES2_ShaderInstance sourceInstance(GLenum type, const char* text, int size)
{
    // The stored size counts the closing zero.
    return GLES2_ShaderInstance{type, GLES2_SOURCE_SHADER, size - 1, text};
}

#define GLES2_SOURCE(type, text) sourceInstance(type, text, sizeof(text))

const GLES2_ShaderInstance GLES2_VertexInstance_Default = GLES2_SOURCE(GL_VERTEX_SHADER, GLES2_VertexSrc_Default);
const GLES2_ShaderInstance GLES2_VertexInstance_Colors = GLES2_SOURCE(GL_VERTEX_SHADER, GLES2_VertexSrc_Colors);
const GLES2_ShaderInstance GLES2_FragmentInstance_SolidSrc =
    GLES2_SOURCE(GL_FRAGMENT_SHADER, GLES2_FragmentSrc_SolidSrc);
const GLES2_ShaderInstance GLES2_FragmentInstance_TextureABGRSrc =
    GLES2_SOURCE(GL_FRAGMENT_SHADER, GLES2_FragmentSrc_TextureABGRSrc);
const GLES2_ShaderInstance GLES2_FragmentInstance_TextureARGBSrc =
    GLES2_SOURCE(GL_FRAGMENT_SHADER, GLES2_FragmentSrc_TextureARGBSrc);
const GLES2_ShaderInstance GLES2_FragmentInstance_TextureBGRSrc =
    GLES2_SOURCE(GL_FRAGMENT_SHADER, GLES2_FragmentSrc_TextureBGRSrc);
const GLES2_ShaderInstance GLES2_FragmentInstance_TextureRGBSrc =
    GLES2_SOURCE(GL_FRAGMENT_SHADER, GLES2_FragmentSrc_TextureRGBSrc);
const GLES2_ShaderInstance GLES2_FragmentInstance_TextureYUVSrc =
    GLES2_SOURCE(GL_FRAGMENT_SHADER, GLES2_FragmentSrc_TextureYUVSrc);
const GLES2_ShaderInstance GLES2_FragmentInstance_TextureNV12Src =
    GLES2_SOURCE(GL_FRAGMENT_SHADER, GLES2_FragmentSrc_TextureNV12Src);
const GLES2_ShaderInstance GLES2_FragmentInstance_TextureNV21Src =
    GLES2_SOURCE(GL_FRAGMENT_SHADER, GLES2_FragmentSrc_TextureNV21Src);
const GLES2_ShaderInstance GLES2_FragmentInstance_SGSrc = GLES2_SOURCE(GL_FRAGMENT_SHADER, GLES2_FragmentSrc_SGSrc);
const GLES2_ShaderInstance GLES2_FragmentInstance_Colors = GLES2_SOURCE(GL_FRAGMENT_SHADER, GLES2_FragmentSrc_Colors);

#undef GLES2_SOURCE

const GLES2_Shader GLES2_VertexShader_Default = {1, {&GLES2_VertexInstance_Default}};
const GLES2_Shader GLES2_VertexShader_Colors = {1, {&GLES2_VertexInstance_Colors}};

// The four blend-mode records of a type share one instance, so the shader
// cache compiles each source once for all blend modes.
const GLES2_Shader GLES2_FragmentShader_None_SolidSrc = {1, {&GLES2_FragmentInstance_SolidSrc}};
const GLES2_Shader GLES2_FragmentShader_Alpha_SolidSrc = {1, {&GLES2_FragmentInstance_SolidSrc}};
const GLES2_Shader GLES2_FragmentShader_Additive_SolidSrc = {1, {&GLES2_FragmentInstance_SolidSrc}};
const GLES2_Shader GLES2_FragmentShader_Modulated_SolidSrc = {1, {&GLES2_FragmentInstance_SolidSrc}};

const GLES2_Shader GLES2_FragmentShader_None_TextureABGRSrc = {1, {&GLES2_FragmentInstance_TextureABGRSrc}};
const GLES2_Shader GLES2_FragmentShader_Alpha_TextureABGRSrc = {1, {&GLES2_FragmentInstance_TextureABGRSrc}};
const GLES2_Shader GLES2_FragmentShader_Additive_TextureABGRSrc = {1, {&GLES2_FragmentInstance_TextureABGRSrc}};
const GLES2_Shader GLES2_FragmentShader_Modulated_TextureABGRSrc = {1, {&GLES2_FragmentInstance_TextureABGRSrc}};

const GLES2_Shader GLES2_FragmentShader_None_TextureARGBSrc = {1, {&GLES2_FragmentInstance_TextureARGBSrc}};
const GLES2_Shader GLES2_FragmentShader_Alpha_TextureARGBSrc = {1, {&GLES2_FragmentInstance_TextureARGBSrc}};
const GLES2_Shader GLES2_FragmentShader_Additive_TextureARGBSrc = {1, {&GLES2_FragmentInstance_TextureARGBSrc}};
const GLES2_Shader GLES2_FragmentShader_Modulated_TextureARGBSrc = {1, {&GLES2_FragmentInstance_TextureARGBSrc}};

const GLES2_Shader GLES2_FragmentShader_None_TextureBGRSrc = {1, {&GLES2_FragmentInstance_TextureBGRSrc}};
const GLES2_Shader GLES2_FragmentShader_Alpha_TextureBGRSrc = {1, {&GLES2_FragmentInstance_TextureBGRSrc}};
const GLES2_Shader GLES2_FragmentShader_Additive_TextureBGRSrc = {1, {&GLES2_FragmentInstance_TextureBGRSrc}};
const GLES2_Shader GLES2_FragmentShader_Modulated_TextureBGRSrc = {1, {&GLES2_FragmentInstance_TextureBGRSrc}};

const GLES2_Shader GLES2_FragmentShader_None_TextureRGBSrc = {1, {&GLES2_FragmentInstance_TextureRGBSrc}};
const GLES2_Shader GLES2_FragmentShader_Alpha_TextureRGBSrc = {1, {&GLES2_FragmentInstance_TextureRGBSrc}};
const GLES2_Shader GLES2_FragmentShader_Additive_TextureRGBSrc = {1, {&GLES2_FragmentInstance_TextureRGBSrc}};
const GLES2_Shader GLES2_FragmentShader_Modulated_TextureRGBSrc = {1, {&GLES2_FragmentInstance_TextureRGBSrc}};

const GLES2_Shader GLES2_FragmentShader_TextureYUVSrc = {1, {&GLES2_FragmentInstance_TextureYUVSrc}};
const GLES2_Shader GLES2_FragmentShader_TextureNV12Src = {1, {&GLES2_FragmentInstance_TextureNV12Src}};
const GLES2_Shader GLES2_FragmentShader_TextureNV21Src = {1, {&GLES2_FragmentInstance_TextureNV21Src}};
const GLES2_Shader GLES2_FragmentShader_SGSrc = {1, {&GLES2_FragmentInstance_SGSrc}};
const GLES2_Shader GLES2_FragmentShader_Colors = {1, {&GLES2_FragmentInstance_Colors}};

// Picks one of the four blend-mode records; modes without a record give null.
const GLES2_Shader* byBlendMode(SDL_BlendMode blendMode, const GLES2_Shader* none, const GLES2_Shader* alpha,
                                const GLES2_Shader* additive, const GLES2_Shader* modulated)
{
    switch (blendMode) {
    case SDL_BLENDMODE_NONE:
        return none;
    case SDL_BLENDMODE_BLEND:
        return alpha;
    case SDL_BLENDMODE_ADD:
        return additive;
    case SDL_BLENDMODE_MOD:
        return modulated;
    default:
        return nullptr;
    }
}

} // namespace

const GLES2_Shader* GLES2_GetShader(GLES2_ShaderType type, SDL_BlendMode blendMode)
{
    switch (type) {
    case VertexDefault:
        return &GLES2_VertexShader_Default;
    case VertexColors:
        return &GLES2_VertexShader_Colors;
    case FragmentSolid:
        return byBlendMode(blendMode, &GLES2_FragmentShader_None_SolidSrc, &GLES2_FragmentShader_Alpha_SolidSrc,
                           &GLES2_FragmentShader_Additive_SolidSrc, &GLES2_FragmentShader_Modulated_SolidSrc);
    case FragmentTextureABGR:
        return byBlendMode(blendMode, &GLES2_FragmentShader_None_TextureABGRSrc,
                           &GLES2_FragmentShader_Alpha_TextureABGRSrc, &GLES2_FragmentShader_Additive_TextureABGRSrc,
                           &GLES2_FragmentShader_Modulated_TextureABGRSrc);
    case FragmentTextureARGB:
        return byBlendMode(blendMode, &GLES2_FragmentShader_None_TextureARGBSrc,
                           &GLES2_FragmentShader_Alpha_TextureARGBSrc, &GLES2_FragmentShader_Additive_TextureARGBSrc,
                           &GLES2_FragmentShader_Modulated_TextureARGBSrc);
    case FragmentTextureBGR:
        return byBlendMode(blendMode, &GLES2_FragmentShader_None_TextureBGRSrc,
                           &GLES2_FragmentShader_Alpha_TextureBGRSrc, &GLES2_FragmentShader_Additive_TextureBGRSrc,
                           &GLES2_FragmentShader_Modulated_TextureBGRSrc);
    case FragmentTextureRGB:
        return byBlendMode(blendMode, &GLES2_FragmentShader_None_TextureRGBSrc,
                           &GLES2_FragmentShader_Alpha_TextureRGBSrc, &GLES2_FragmentShader_Additive_TextureRGBSrc,
                           &GLES2_FragmentShader_Modulated_TextureRGBSrc);
    case FragmentTextureYUV:
        return &GLES2_FragmentShader_TextureYUVSrc;
    case FragmentTextureNV12:
        return &GLES2_FragmentShader_TextureNV12Src;
    case FragmentTextureNV21:
        return &GLES2_FragmentShader_TextureNV21Src;
    case FragmentSG:
        return &GLES2_FragmentShader_SGSrc;
    case FragmentColors:
        return &GLES2_FragmentShader_Colors;
    }
    return nullptr;
}
