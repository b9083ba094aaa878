/*
 * Vorn's Cg runtime: the core API.
 *
 * How a program lives:
 *   1. ctx = cgCreateContext();
 *   2. prog = cgCreateProgramFromFile(ctx, CG_SOURCE, "shader.cg", profile, NULL, NULL);
 *      (or cgCreateProgram with the source text). The entry function is "main" unless
 *      one is named. A program that does not compile gives NULL; cgGetError() then
 *      answers CG_COMPILER_ERROR and cgGetLastListing(ctx) holds lines of the form
 *      "file(line) : error C1008: undefined variable \"foo\"".
 *   3. param = cgGetNamedParameter(prog, "ModelViewProj") finds a uniform by its Cg
 *      name; members and elements by their paths ("light.color", "bones[3]").
 *   4. An API layer (cgGL.h) loads, binds and feeds the program.
 *   5. cgDestroyProgram(prog); cgDestroyContext(ctx) (which destroys what is left).
 *
 * The compiler translates Cg to GLSL 1.20 (compatibility built-ins). What it becomes
 * is readable with cgGetProgramString(prog, CG_COMPILED_PROGRAM).
 *
 * Matrices. Cg matrices are row-major: M[i] is row i and mul(M, v) dots v with the
 * rows. A Cg floatRxC becomes a GLSL matRxC whose column i holds Cg row i (so GLSL
 * sees the transpose, and M[i], constructors and matrix swizzles keep their Cg
 * meaning). To upload a Cg matrix held row-major in memory (m[row*C+col]), call
 * glUniformMatrix*fv(location, 1, GL_FALSE, m). A GL matrix read with glGetFloatv is
 * column-major, so it goes up with GL_TRUE to make mul(M, v) equal the fixed-function
 * M*v. cgGetParameterGlslName gives the name to pass to glGetUniformLocation.
 *
 * Every call checks its handles: a stale or foreign handle sets an error and the
 * call does nothing (or returns 0); nothing here aborts the process. A program that
 * fails to compile prints its listing on stderr unless an error callback or handler
 * is installed.
 * Not provided: effects (CgFX), assembly profiles, interfaces, geometry and
 * tessellation programs. Enumerant values are this runtime's own unless noted.
 */
#ifndef VORN_CG_CG_H
#define VORN_CG_CG_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__) && !defined(_WIN32)
#define CG_API __attribute__((visibility("default")))
#else
#define CG_API
#endif

typedef struct CgContextRec* CGcontext;
typedef struct CgProgramRec* CGprogram;
typedef struct CgParameterRec* CGparameter;
typedef struct CgBufferRec* CGbuffer;
typedef void* CGhandle;

typedef int CGbool;
#define CG_FALSE ((CGbool)0)
#define CG_TRUE ((CGbool)1)

typedef enum {
    CG_UNKNOWN = 4096,
    CG_IN = 4097,
    CG_OUT = 4098,
    CG_INOUT = 4099,
    CG_MIXED = 4100,
    CG_VARYING = 4101,
    CG_UNIFORM = 4102,
    CG_CONSTANT = 4103,
    CG_PROGRAM_SOURCE = 4104,
    CG_PROGRAM_ENTRY = 4105,
    CG_COMPILED_PROGRAM = 4106,
    CG_PROGRAM_PROFILE = 4107,
    CG_GLOBAL = 4108,
    CG_PROGRAM = 4109,
    CG_DEFAULT = 4110,
    CG_ERROR = 4111,
    CG_SOURCE = 4112,
    CG_OBJECT = 4113,
    CG_COMPILE_MANUAL = 4114,
    CG_COMPILE_IMMEDIATE = 4115,
    CG_COMPILE_LAZY = 4116,
    CG_CURRENT = 4117,
    CG_LITERAL = 4118,
    CG_VERSION = 4119,
    CG_ROW_MAJOR = 4120,
    CG_COLUMN_MAJOR = 4121,
    CG_IMMEDIATE_PARAMETER_SETTING = 4132,
    CG_DEFERRED_PARAMETER_SETTING = 4133,
    CG_PARAMETERSETTINGMODE = 4134
} CGenum;

typedef enum {
    CG_UNKNOWN_DOMAIN = 0,
    CG_FIRST_DOMAIN = 1,
    CG_VERTEX_DOMAIN = 1,
    CG_FRAGMENT_DOMAIN = 2,
    CG_GEOMETRY_DOMAIN = 3,
    CG_NUMBER_OF_DOMAINS = 4
} CGdomain;

typedef enum {
    CG_BUFFER_USAGE_STREAM_DRAW = 0,
    CG_BUFFER_USAGE_STREAM_READ,
    CG_BUFFER_USAGE_STREAM_COPY,
    CG_BUFFER_USAGE_STATIC_DRAW,
    CG_BUFFER_USAGE_STATIC_READ,
    CG_BUFFER_USAGE_STATIC_COPY,
    CG_BUFFER_USAGE_DYNAMIC_DRAW,
    CG_BUFFER_USAGE_DYNAMIC_READ,
    CG_BUFFER_USAGE_DYNAMIC_COPY
} CGbufferusage;

typedef enum {
    CG_MAP_READ = 0,
    CG_MAP_WRITE,
    CG_MAP_READ_WRITE,
    CG_MAP_WRITE_DISCARD,
    CG_MAP_WRITE_NO_OVERWRITE
} CGbufferaccess;

/* Where a parameter lives. Varyings by semantic (CG_TEXCOORD3 is CG_TEXCOORD0 + 3),
 * samplers by texture unit, plain uniforms are CG_GLSL_UNIFORM, uniforms in a buffer
 * CG_BUFFER0 + n. */
typedef enum {
    CG_TEXUNIT0 = 2048, /* to CG_TEXUNIT15 */
    CG_ATTR0 = 2113, /* to CG_ATTR15 */
    CG_C = 2178,
    CG_TEX0 = 2179, /* to CG_TEX7 */
    CG_HPOS = 2243,
    CG_COL0 = 2245, /* to CG_COL3 */
    CG_PSIZ = 2309,
    CG_WPOS = 2373,
    CG_POSITION0 = 2437, /* to CG_POSITION15 */
    CG_TANGENT0 = 2565,
    CG_BLENDINDICES0 = 2693,
    CG_COLOR0 = 2757, /* to CG_COLOR7 */
    CG_PSIZE0 = 2821,
    CG_BINORMAL0 = 2885,
    CG_FOG0 = 2917,
    CG_DEPTH0 = 2981,
    CG_BLENDWEIGHT0 = 3028,
    CG_NORMAL0 = 3092,
    CG_FOGCOORD = 3156,
    CG_TEXCOORD0 = 3220, /* to CG_TEXCOORD15 */
    CG_FACE = 3254,
    CG_UNDEFINED = 3256,
    CG_GLSL_UNIFORM = 3300,
    CG_BUFFER0 = 3400 /* to CG_BUFFER15 */
} CGresource;

/* Profiles. The GLSL pair is what the GL layer reports; the older OpenGL names
 * compile to the same GLSL for their stage. The Direct3D names are kept for the
 * Direct3D layers, which compile with clip-space depth 0..w. */
typedef enum {
    CG_PROFILE_START = 6144,
    CG_PROFILE_UNKNOWN = 6145,
    CG_PROFILE_GLSLV = 6146,
    CG_PROFILE_GLSLF = 6147,
    CG_PROFILE_ARBVP1 = 6148,
    CG_PROFILE_ARBFP1 = 6149,
    CG_PROFILE_VP20 = 6150,
    CG_PROFILE_FP20 = 6151,
    CG_PROFILE_VP30 = 6152,
    CG_PROFILE_FP30 = 6153,
    CG_PROFILE_VP40 = 6154,
    CG_PROFILE_FP40 = 6155,
    CG_PROFILE_VS_1_1 = 6160,
    CG_PROFILE_VS_2_0 = 6161,
    CG_PROFILE_VS_2_X = 6162,
    CG_PROFILE_VS_3_0 = 6163,
    CG_PROFILE_PS_1_1 = 6170,
    CG_PROFILE_PS_1_2 = 6171,
    CG_PROFILE_PS_1_3 = 6172,
    CG_PROFILE_PS_2_0 = 6173,
    CG_PROFILE_PS_2_X = 6174,
    CG_PROFILE_PS_3_0 = 6175,
    CG_PROFILE_MAX = 6200
} CGprofile;

typedef enum {
    CG_NO_ERROR = 0,
    CG_COMPILER_ERROR = 1,
    CG_INVALID_PARAMETER_ERROR = 2,
    CG_INVALID_PROFILE_ERROR = 3,
    CG_PROGRAM_LOAD_ERROR = 4,
    CG_PROGRAM_BIND_ERROR = 5,
    CG_PROGRAM_NOT_LOADED_ERROR = 6,
    CG_UNSUPPORTED_GL_EXTENSION_ERROR = 7,
    CG_INVALID_VALUE_TYPE_ERROR = 8,
    CG_NOT_MATRIX_PARAM_ERROR = 9,
    CG_INVALID_ENUMERANT_ERROR = 10,
    CG_NOT_4x4_MATRIX_ERROR = 11,
    CG_FILE_READ_ERROR = 12,
    CG_FILE_WRITE_ERROR = 13,
    CG_MEMORY_ALLOC_ERROR = 15,
    CG_INVALID_CONTEXT_HANDLE_ERROR = 16,
    CG_INVALID_PROGRAM_HANDLE_ERROR = 17,
    CG_INVALID_PARAM_HANDLE_ERROR = 18,
    CG_UNKNOWN_PROFILE_ERROR = 19,
    CG_VAR_ARG_ERROR = 20,
    CG_INVALID_DIMENSION_ERROR = 21,
    CG_ARRAY_PARAM_ERROR = 22,
    CG_OUT_OF_ARRAY_BOUNDS_ERROR = 23,
    CG_NOT_SAMPLER_PARAM_ERROR = 24,
    CG_INVALID_POINTER_ERROR = 25,
    CG_NULL_ERROR = 26,
    CG_PARAMETER_IS_NOT_SHARED_ERROR = 40,
    CG_PARAMETERS_DO_NOT_MATCH_ERROR = 41,
    CG_INVALID_PARAMETER_TYPE_ERROR = 44,
    CG_NON_NUMERIC_PARAMETER_ERROR = 45,
    CG_ARRAY_SIZE_MISMATCH_ERROR = 46,
    CG_CANNOT_SET_NON_UNIFORM_PARAMETER_ERROR = 47,
    CG_NOT_ENOUGH_DATA_ERROR = 49,
    CG_PROGRAM_DOMAINS_ERROR = 60,
    CG_BUFFER_INDEX_OUT_OF_RANGE_ERROR = 61,
    CG_INVALID_BUFFER_HANDLE_ERROR = 62,
    CG_BUFFER_ALREADY_MAPPED_ERROR = 63,
    CG_BUFFER_UPDATE_NOT_ALLOWED_ERROR = 64
} CGerror;

/* Parameter types. Numbers are this runtime's own. */
typedef enum {
    CG_UNKNOWN_TYPE = 0,
    CG_STRUCT = 1,
    CG_ARRAY = 2,
    CG_STRING = 3,

    CG_FLOAT = 1024, CG_FLOAT2, CG_FLOAT3, CG_FLOAT4,
    CG_FLOAT2x2, CG_FLOAT2x3, CG_FLOAT2x4,
    CG_FLOAT3x2, CG_FLOAT3x3, CG_FLOAT3x4,
    CG_FLOAT4x2, CG_FLOAT4x3, CG_FLOAT4x4,

    CG_HALF = 1056, CG_HALF2, CG_HALF3, CG_HALF4,
    CG_HALF2x2, CG_HALF2x3, CG_HALF2x4,
    CG_HALF3x2, CG_HALF3x3, CG_HALF3x4,
    CG_HALF4x2, CG_HALF4x3, CG_HALF4x4,

    CG_FIXED = 1088, CG_FIXED2, CG_FIXED3, CG_FIXED4,
    CG_FIXED2x2, CG_FIXED2x3, CG_FIXED2x4,
    CG_FIXED3x2, CG_FIXED3x3, CG_FIXED3x4,
    CG_FIXED4x2, CG_FIXED4x3, CG_FIXED4x4,

    CG_INT = 1120, CG_INT2, CG_INT3, CG_INT4,
    CG_INT2x2, CG_INT2x3, CG_INT2x4,
    CG_INT3x2, CG_INT3x3, CG_INT3x4,
    CG_INT4x2, CG_INT4x3, CG_INT4x4,

    CG_BOOL = 1152, CG_BOOL2, CG_BOOL3, CG_BOOL4,
    CG_BOOL2x2, CG_BOOL2x3, CG_BOOL2x4,
    CG_BOOL3x2, CG_BOOL3x3, CG_BOOL3x4,
    CG_BOOL4x2, CG_BOOL4x3, CG_BOOL4x4,

    CG_SAMPLER = 1280,
    CG_SAMPLER1D, CG_SAMPLER2D, CG_SAMPLER3D, CG_SAMPLERCUBE, CG_SAMPLERRECT,
    CG_SAMPLER1DARRAY, CG_SAMPLER2DARRAY
} CGtype;

typedef enum {
    CG_PARAMETERCLASS_UNKNOWN = 0,
    CG_PARAMETERCLASS_SCALAR,
    CG_PARAMETERCLASS_VECTOR,
    CG_PARAMETERCLASS_MATRIX,
    CG_PARAMETERCLASS_STRUCT,
    CG_PARAMETERCLASS_ARRAY,
    CG_PARAMETERCLASS_SAMPLER,
    CG_PARAMETERCLASS_OBJECT
} CGparameterclass;

typedef void (*CGerrorCallbackFunc)(void);
/* The context is NULL when the error has none (a bad handle, for instance). */
typedef void (*CGerrorHandlerFunc)(CGcontext context, CGerror error, void* data);

/* Contexts */
CG_API CGcontext cgCreateContext(void);
CG_API void cgDestroyContext(CGcontext context);
CG_API CGbool cgIsContext(CGcontext context);
CG_API const char* cgGetLastListing(CGcontext context);
/* handle: a context, or a program whose context's listing it sets. */
CG_API void cgSetLastListing(CGhandle handle, const char* listing);
/* Programs always compile when made; the mode is kept for those who ask. */
CG_API void cgSetAutoCompile(CGcontext context, CGenum autoCompileMode);
CG_API CGenum cgGetAutoCompile(CGcontext context);
/* CG_VERSION: this runtime's version text. */
CG_API const char* cgGetString(CGenum sname);
/* Immediate (the default): a value reaches the API at once when its program is bound.
 * Deferred: values reach it when the program is bound or cgUpdateProgramParameters runs. */
CG_API void cgSetParameterSettingMode(CGcontext context, CGenum parameterSettingMode);
CG_API CGenum cgGetParameterSettingMode(CGcontext context);

/* Programs */
CG_API CGprogram cgCreateProgram(CGcontext context, CGenum programType, const char* program,
                                 CGprofile profile, const char* entry, const char** args);
CG_API CGprogram cgCreateProgramFromFile(CGcontext context, CGenum programType,
                                         const char* programFile, CGprofile profile,
                                         const char* entry, const char** args);
CG_API void cgDestroyProgram(CGprogram program);
CG_API CGbool cgIsProgram(CGprogram program);
CG_API void cgCompileProgram(CGprogram program);
CG_API CGbool cgIsProgramCompiled(CGprogram program);
CG_API const char* cgGetProgramString(CGprogram program, CGenum pname);
CG_API CGprofile cgGetProgramProfile(CGprogram program);
CG_API CGcontext cgGetProgramContext(CGprogram program);
CG_API CGprogram cgGetFirstProgram(CGcontext context);
CG_API CGprogram cgGetNextProgram(CGprogram current);
CG_API void cgUpdateProgramParameters(CGprogram program);
/* The compiler arguments the program was made with, NULL-terminated. */
CG_API const char* const* cgGetProgramOptions(CGprogram program);

/* Domains. A combined program holds one program per domain (copies of the ones
 * given, destroyed with it); its uniforms of the same name and type become one
 * parameter, and its program strings are the domains' one after the other. */
CG_API CGprogram cgCombinePrograms(int n, const CGprogram* exeList);
CG_API CGprogram cgCombinePrograms2(const CGprogram exe1, const CGprogram exe2);
CG_API CGprogram cgCombinePrograms3(const CGprogram exe1, const CGprogram exe2, const CGprogram exe3);
CG_API CGdomain cgGetProgramDomain(CGprogram program);
CG_API int cgGetNumProgramDomains(CGprogram program);
CG_API CGprofile cgGetProgramDomainProfile(CGprogram program, int index);
CG_API CGprogram cgGetProgramDomainProgram(CGprogram program, int index);
CG_API CGdomain cgGetProfileDomain(CGprofile profile);

/* Parameters. Iteration with CG_PROGRAM walks the entry function's parameters then
 * the global uniforms; CG_GLOBAL walks only the globals. */
CG_API CGparameter cgGetNamedParameter(CGprogram program, const char* name);
CG_API CGparameter cgGetFirstParameter(CGprogram program, CGenum nameSpace);
CG_API CGparameter cgGetNextParameter(CGparameter current);
CG_API CGparameter cgGetFirstLeafParameter(CGprogram program, CGenum nameSpace);
CG_API CGparameter cgGetNextLeafParameter(CGparameter current);
CG_API CGparameter cgGetFirstStructParameter(CGparameter param);
CG_API CGparameter cgGetNamedStructParameter(CGparameter param, const char* name);
CG_API CGparameter cgGetArrayParameter(CGparameter param, int index);
CG_API int cgGetArraySize(CGparameter param, int dimension);
CG_API int cgGetArrayDimension(CGparameter param);
CG_API CGtype cgGetArrayType(CGparameter param);
CG_API CGbool cgIsParameter(CGparameter param);
CG_API CGprogram cgGetParameterProgram(CGparameter param);
CG_API const char* cgGetParameterName(CGparameter param);
CG_API CGtype cgGetParameterType(CGparameter param);
CG_API CGtype cgGetParameterNamedType(CGparameter param);
CG_API CGparameterclass cgGetParameterClass(CGparameter param);
CG_API const char* cgGetParameterSemantic(CGparameter param);
CG_API CGenum cgGetParameterVariability(CGparameter param);
CG_API CGenum cgGetParameterDirection(CGparameter param);
CG_API CGbool cgIsParameterReferenced(CGparameter param);
CG_API int cgGetParameterRows(CGparameter param);
CG_API int cgGetParameterColumns(CGparameter param);
/* Vorn extension: the GLSL name of a uniform (for glGetUniformLocation) or the GLSL
 * expression a varying parameter is bound to (e.g. "gl_MultiTexCoord0"). */
CG_API const char* cgGetParameterGlslName(CGparameter param);
CG_API CGresource cgGetParameterResource(CGparameter param);
CG_API CGresource cgGetParameterBaseResource(CGparameter param);
CG_API unsigned long cgGetParameterResourceIndex(CGparameter param);
CG_API const char* cgGetParameterResourceName(CGparameter param);
CG_API const char* cgGetResourceString(CGresource resource);
CG_API CGresource cgGetResource(const char* resourceString);
CG_API CGparameter cgGetParameterBaseParameter(CGparameter param);
CG_API CGparameter cgGetNamedProgramParameter(CGprogram program, CGenum nameSpace, const char* name);
CG_API CGbool cgIsParameterUsed(CGparameter param, CGhandle handle);
CG_API CGbool cgIsParameterGlobal(CGparameter param);
/* Index in the enclosing array, -1 when not an element. */
CG_API int cgGetParameterIndex(CGparameter param);
CG_API int cgGetParameterOrdinalNumber(CGparameter param);
CG_API CGtype cgGetParameterBaseType(CGparameter param);
CG_API CGtype cgGetTypeBase(CGtype type);
CG_API CGparameterclass cgGetTypeClass(CGtype type);
CG_API CGbool cgGetTypeSizes(CGtype type, int* nrows, int* ncols);
CG_API void cgGetMatrixSize(CGtype type, int* nrows, int* ncols);
/* The initializer's values (row-major unless c); 0 when the parameter has none. */
CG_API int cgGetParameterDefaultValuefr(CGparameter param, int n, float* values);
CG_API int cgGetParameterDefaultValuefc(CGparameter param, int n, float* values);
CG_API int cgGetParameterDefaultValuedr(CGparameter param, int n, double* values);
CG_API int cgGetParameterDefaultValuedc(CGparameter param, int n, double* values);
CG_API int cgGetParameterDefaultValueir(CGparameter param, int n, int* values);
CG_API int cgGetParameterDefaultValueic(CGparameter param, int n, int* values);

/* Shared parameters: made in a context, connected to parameters of any number of
 * programs, which then follow the values (and textures) set on them. */
CG_API CGparameter cgCreateParameter(CGcontext context, CGtype type);
CG_API CGparameter cgCreateParameterArray(CGcontext context, CGtype type, int length);
CG_API void cgDestroyParameter(CGparameter param);
CG_API CGcontext cgGetParameterContext(CGparameter param);
CG_API void cgConnectParameter(CGparameter from, CGparameter to);
CG_API void cgDisconnectParameter(CGparameter param);
CG_API CGparameter cgGetConnectedParameter(CGparameter param);
CG_API int cgGetNumConnectedToParameters(CGparameter param);
CG_API CGparameter cgGetConnectedToParameter(CGparameter param, int index);

/* Parameter values, kept by the runtime until a layer sends them. Matrices: fr is
 * row-major, fc column-major. */
CG_API void cgSetParameter1f(CGparameter param, float x);
CG_API void cgSetParameter2f(CGparameter param, float x, float y);
CG_API void cgSetParameter3f(CGparameter param, float x, float y, float z);
CG_API void cgSetParameter4f(CGparameter param, float x, float y, float z, float w);
CG_API void cgSetParameter1fv(CGparameter param, const float* v);
CG_API void cgSetParameter2fv(CGparameter param, const float* v);
CG_API void cgSetParameter3fv(CGparameter param, const float* v);
CG_API void cgSetParameter4fv(CGparameter param, const float* v);
CG_API void cgSetMatrixParameterfr(CGparameter param, const float* matrix);
CG_API void cgSetMatrixParameterfc(CGparameter param, const float* matrix);
CG_API void cgSetParameter1d(CGparameter param, double x);
CG_API void cgSetParameter2d(CGparameter param, double x, double y);
CG_API void cgSetParameter3d(CGparameter param, double x, double y, double z);
CG_API void cgSetParameter4d(CGparameter param, double x, double y, double z, double w);
CG_API void cgSetParameter1dv(CGparameter param, const double* v);
CG_API void cgSetParameter2dv(CGparameter param, const double* v);
CG_API void cgSetParameter3dv(CGparameter param, const double* v);
CG_API void cgSetParameter4dv(CGparameter param, const double* v);
CG_API void cgSetParameter1i(CGparameter param, int x);
CG_API void cgSetParameter2i(CGparameter param, int x, int y);
CG_API void cgSetParameter3i(CGparameter param, int x, int y, int z);
CG_API void cgSetParameter4i(CGparameter param, int x, int y, int z, int w);
CG_API void cgSetParameter1iv(CGparameter param, const int* v);
CG_API void cgSetParameter2iv(CGparameter param, const int* v);
CG_API void cgSetParameter3iv(CGparameter param, const int* v);
CG_API void cgSetParameter4iv(CGparameter param, const int* v);
CG_API void cgSetMatrixParameterdr(CGparameter param, const double* matrix);
CG_API void cgSetMatrixParameterdc(CGparameter param, const double* matrix);
CG_API void cgSetMatrixParameterir(CGparameter param, const int* matrix);
CG_API void cgSetMatrixParameteric(CGparameter param, const int* matrix);
CG_API void cgGetMatrixParameterfr(CGparameter param, float* matrix);
CG_API void cgGetMatrixParameterfc(CGparameter param, float* matrix);
CG_API void cgGetMatrixParameterdr(CGparameter param, double* matrix);
CG_API void cgGetMatrixParameterdc(CGparameter param, double* matrix);
CG_API void cgGetMatrixParameterir(CGparameter param, int* matrix);
CG_API void cgGetMatrixParameteric(CGparameter param, int* matrix);
/* n values over the parameter's elements in order (a whole array at once); the
 * getters copy up to n and return how many they copied. r: matrices row-major,
 * c: column-major. */
CG_API void cgSetParameterValuefr(CGparameter param, int n, const float* values);
CG_API void cgSetParameterValuefc(CGparameter param, int n, const float* values);
CG_API void cgSetParameterValuedr(CGparameter param, int n, const double* values);
CG_API void cgSetParameterValuedc(CGparameter param, int n, const double* values);
CG_API void cgSetParameterValueir(CGparameter param, int n, const int* values);
CG_API void cgSetParameterValueic(CGparameter param, int n, const int* values);
CG_API int cgGetParameterValuefr(CGparameter param, int n, float* values);
CG_API int cgGetParameterValuefc(CGparameter param, int n, float* values);
CG_API int cgGetParameterValuedr(CGparameter param, int n, double* values);
CG_API int cgGetParameterValuedc(CGparameter param, int n, double* values);
CG_API int cgGetParameterValueir(CGparameter param, int n, int* values);
CG_API int cgGetParameterValueic(CGparameter param, int n, int* values);

/* Buffers: bytes a program reads through its uniforms declared with a BUFFER[n]
 * semantic (laid out as GLSL std140 uniform blocks, one per n). */
CG_API CGbuffer cgCreateBuffer(CGcontext context, int size, const void* data, CGbufferusage bufferUsage);
CG_API void cgDestroyBuffer(CGbuffer buffer);
CG_API void cgSetBufferData(CGbuffer buffer, int size, const void* data);
CG_API void cgSetBufferSubData(CGbuffer buffer, int offset, int size, const void* data);
CG_API void* cgMapBuffer(CGbuffer buffer, CGbufferaccess access);
CG_API void cgUnmapBuffer(CGbuffer buffer);
CG_API int cgGetBufferSize(CGbuffer buffer);
CG_API void cgSetProgramBuffer(CGprogram program, int bufferIndex, CGbuffer buffer);
CG_API CGbuffer cgGetProgramBuffer(CGprogram program, int bufferIndex);
/* Byte offset of a buffer uniform in its block, -1 for others. */
CG_API int cgGetParameterBufferOffset(CGparameter param);
CG_API int cgGetParameterBufferIndex(CGparameter param);

/* Types and profiles by name */
CG_API const char* cgGetTypeString(CGtype type);
CG_API CGtype cgGetType(const char* typeString);
CG_API const char* cgGetProfileString(CGprofile profile);
CG_API CGprofile cgGetProfile(const char* profileString);
CG_API const char* cgGetEnumString(CGenum en);

/* Errors */
CG_API CGerror cgGetError(void);
CG_API CGerror cgGetFirstError(void);
CG_API const char* cgGetErrorString(CGerror error);
CG_API const char* cgGetLastErrorString(CGerror* error);
CG_API void cgSetErrorCallback(CGerrorCallbackFunc func);
CG_API CGerrorCallbackFunc cgGetErrorCallback(void);
CG_API void cgSetErrorHandler(CGerrorHandlerFunc func, void* data);
CG_API CGerrorHandlerFunc cgGetErrorHandler(void** data);

#ifdef __cplusplus
}
#endif

#endif
