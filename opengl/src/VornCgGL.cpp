#include <Vorn/OpenGL/VornCgGL.h>

#include <VornWin32/win32.h>

#include <Cg/cgGL.h>
#include <VornReports/Reports.h>

namespace {

CGprogram programOf(void* handle) { return *static_cast<CGprogram*>(handle); }
CGparameter parameterOf(void* handle) { return *static_cast<CGparameter*>(handle); }

} // namespace

// The context and profiles get their values from CreateContext; until then
// they hold none that Cg would recognise.
VornCgGL::VornCgGL() : context(nullptr), vertexProfile(CG_PROFILE_UNKNOWN),
                       fragmentProfile(CG_PROFILE_UNKNOWN)
{
}

VornCgGL::~VornCgGL()
{
    // Programs of both kinds count under the first text, parameter handles
    // under the second.
    if (programCount > 0)
        MessageBoxA(nullptr, "Pas tout les VertexShader ont été supprimés!", "CG GL", MB_OK);
    if (paramCount > 0)
        MessageBoxA(nullptr, "Pas tout les PixelShader ont été supprimés!", "CG GL", MB_OK);
}

void VornCgGL::CreateContext()
{
    context = cgCreateContext();
    vertexProfile = cgGLGetLatestProfile(CG_GL_VERTEX);
    fragmentProfile = cgGLGetLatestProfile(CG_GL_FRAGMENT);
}

void VornCgGL::DeleteContext()
{
    cgDestroyContext(context);
    context = nullptr; // a second call must not reach a context made since
}

void* VornCgGL::CreateFromFile(char* fileName, CGprofile profile, bool& usable)
{
    if (profile == CG_PROFILE_UNKNOWN) {
        usable = false;
        return nullptr;
    }
    // A program that does not compile gets no handle: null is what the
    // caller can see, and the box says why (the full listing is on stderr).
    const CGprogram program =
        cgCreateProgramFromFile(context, CG_SOURCE, fileName, profile, nullptr, nullptr);
    if (!program) {
        const char* operation = profile == vertexProfile ? "ShaderCreateVSFromFile"
                                                         : "ShaderCreatePSFromFile";
        const std::string text = Vorn::Reports::CgCompileFailure(
            fileName, context ? cgGetLastListing(context) : nullptr, operation);
        MessageBoxA(nullptr, text.c_str(), "CG GL", MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    ++programCount;
    return new CGprogram(program);
}

void* VornCgGL::CreateVSFromFile(char* fileName)
{
    return CreateFromFile(fileName, vertexProfile, vertexUsable);
}

void* VornCgGL::CreatePSFromFile(char* fileName)
{
    return CreateFromFile(fileName, fragmentProfile, fragmentUsable);
}

void VornCgGL::LoadProgram(void* program)
{
    if (program)
        cgGLLoadProgram(programOf(program));
}

void* VornCgGL::CreateParam(void* program, char* name)
{
    if (!program)
        return nullptr;
    CGparameter* cell = new CGparameter(cgGetNamedParameter(programOf(program), name));
    ++paramCount;
    return cell;
}

void VornCgGL::DeleteParam(void* parameter)
{
    if (!parameter)
        return;
    --paramCount;
    delete static_cast<CGparameter*>(parameter);
}

void VornCgGL::SetTextureParameter(void* parameter, void* texture)
{
    // A texture that failed to load comes as null: the sampler keeps what it had.
    if (!parameter || !texture)
        return;
    cgGLSetTextureParameter(parameterOf(parameter), *static_cast<unsigned int*>(texture));
    cgGLEnableTextureParameter(parameterOf(parameter));
}

void VornCgGL::SetStateMatrixParameter(void* parameter, unsigned long matrix,
                                       unsigned long transform)
{
    if (parameter)
        cgGLSetStateMatrixParameter(parameterOf(parameter), static_cast<CGGLenum>(matrix),
                                    static_cast<CGGLenum>(transform));
}

void VornCgGL::SetParameter1fv(void* parameter, const float* values)
{
    if (parameter)
        cgGLSetParameter1fv(parameterOf(parameter), values);
}

void VornCgGL::SetParameter2fv(void* parameter, const float* values)
{
    if (parameter)
        cgGLSetParameter2fv(parameterOf(parameter), values);
}

void VornCgGL::SetParameter3fv(void* parameter, const float* values)
{
    if (parameter)
        cgGLSetParameter3fv(parameterOf(parameter), values);
}

void VornCgGL::SetParameter4fv(void* parameter, const float* values)
{
    if (parameter)
        cgGLSetParameter4fv(parameterOf(parameter), values);
}

void VornCgGL::BindVS(void* program)
{
    if (!program)
        return;
    cgGLBindProgram(programOf(program));
    cgGLEnableProfile(vertexProfile);
}

void VornCgGL::BindPS(void* program)
{
    if (!program)
        return;
    cgGLBindProgram(programOf(program));
    cgGLEnableProfile(fragmentProfile);
}

void VornCgGL::UnBindVS()
{
    if (vertexUsable)
        cgGLDisableProfile(vertexProfile);
}

void VornCgGL::UnBindPS()
{
    if (fragmentUsable)
        cgGLDisableProfile(fragmentProfile);
}

void VornCgGL::DestroyProgram(void* program)
{
    if (!program)
        return;
    --programCount;
    cgDestroyProgram(programOf(program));
    delete static_cast<CGprogram*>(program);
}
