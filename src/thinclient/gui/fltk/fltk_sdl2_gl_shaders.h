// The GLSL ES shaders of the renderer and the records through which the
// renderer finds the shader for a shader type and a blend mode.
#pragma once

#include <GLES2/gl2.h>
#include <SDL_blendmode.h>

// The format value of a shader instance kept as source text and compiled at
// run time; any other value is a GL shader binary format.
inline constexpr GLenum GLES2_SOURCE_SHADER = 0xFFFFFFFFu;

enum GLES2_ShaderType {
    VertexDefault = 0,
    VertexColors = 1,
    FragmentSolid = 2,
    FragmentTextureABGR = 3,
    FragmentTextureARGB = 4,
    FragmentTextureBGR = 5,
    FragmentTextureRGB = 6,
    FragmentTextureYUV = 7,
    FragmentTextureNV12 = 8,
    FragmentTextureNV21 = 9,
    FragmentSG = 10,
    FragmentColors = 11,
};

// One loadable form of a shader: its GL shader kind (GL_VERTEX_SHADER or
// GL_FRAGMENT_SHADER), its format and its bytes (the source text for
// GLES2_SOURCE_SHADER).
struct GLES2_ShaderInstance {
    GLenum type;
    GLenum format;
    int length;
    const void* data;
};

struct GLES2_Shader {
    int instanceCount;
    const GLES2_ShaderInstance* instances[4];
};

// The shader record for the type and blend mode, or null when there is none.
const GLES2_Shader* GLES2_GetShader(GLES2_ShaderType type, SDL_BlendMode blendMode);

// The shader sources, one per shader type, in GLSL ES 1.00.
extern const char GLES2_VertexSrc_Default[];
extern const char GLES2_VertexSrc_Colors[];
extern const char GLES2_FragmentSrc_SolidSrc[];
extern const char GLES2_FragmentSrc_TextureABGRSrc[];
extern const char GLES2_FragmentSrc_TextureARGBSrc[];
extern const char GLES2_FragmentSrc_TextureBGRSrc[];
extern const char GLES2_FragmentSrc_TextureRGBSrc[];
extern const char GLES2_FragmentSrc_TextureYUVSrc[];
extern const char GLES2_FragmentSrc_TextureNV12Src[];
extern const char GLES2_FragmentSrc_TextureNV21Src[];
extern const char GLES2_FragmentSrc_SGSrc[];
extern const char GLES2_FragmentSrc_Colors[];
