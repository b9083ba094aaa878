/// \file
/// The abstract renderer, Vorn::Engine3D, that every back-end implements.
#pragma once
#include <Vorn/Core/RenderCodes.h>
#include <VornWin32/types.h>

struct LIGHT;
struct MATERIEL;

/// Everything of the engine's own: the renderer interface, its codes, and the
/// math and scene classes.
namespace Vorn {

/// The abstract renderer. A back-end derives from it and overrides every
/// operation; the application then drives it through this interface only.
///
/// Life of a renderer:
///  1. construct; SetBackGroundRBG / SetProjection (optional);
///  2. Create(window, width, height, fullScreen, colorBits): 0 or E_FAIL;
///  3. per frame: BeginDraw, View, matrices, states, binds, draws, Write, EndDraw;
///  4. Reshape when the window changes size;
///  5. delete the resources, then Delete, then destroy.
///
/// Resources come back as opaque handles (void*); null means failure and every
/// deleting operation ignores null. A failure shows a message box (see
/// `<Vorn/Platform.h>`: logged, and on Windows a dialog unless a handler takes
/// it) and gives null, E_FAIL, or nothing. Render states take the codes of `<Vorn/Core/RenderCodes.h>`, vertex
/// layouts and primitives those of `<Vorn/Core/VertexFormat.h>`. Angles are in
/// radians, except the field of view, in degrees.
///
/// The back-ends differ where their class says so (OpenGL, Direct3D9,
/// Direct3D8); everything below holds for all three.
class Engine3D {
public:
    /// Starts with an 800 x 600, 32-bit, windowed, black-background renderer:
    /// a 90 degree field of view, near plane 0.1, far plane 1000, no window.
    Engine3D();
    /// Copies the public fields.
    Engine3D(const Engine3D& other);
    /// Copies the public fields.
    Engine3D& operator=(const Engine3D& other);
    /// Releases nothing: resources and the context go with their Delete calls first.
    virtual ~Engine3D();

    /// Sets the background colour, each channel 0 to 255, stored as red, green,
    /// blue despite the name. OpenGL takes it at Create, the Direct3D
    /// back-ends at every BeginDraw; ClearColor sets it once created.
    void SetBackGroundRBG(int red, int green, int blue);
    /// Sets the vertical field of view (degrees) and the near and far planes.
    /// Takes effect at the next Reshape (Create calls Reshape).
    void SetProjection(float fov, float nearPlane, float farPlane);
    /// Width of the drawing area in pixels, as Create or the last Reshape gave it.
    int GetSizeX();
    /// Height of the drawing area in pixels, as Create or the last Reshape gave it.
    int GetSizeY();

    // The operations, in their fixed table order.

    /// Makes the context or device on the window, its back buffer width x height
    /// pixels, and sets the starting states. Returns 0, or E_FAIL (negative)
    /// when no context or device can be made.
    ///
    /// fullScreen other than 0 switches the display to that size. colorBits is
    /// 32 or 16 (Direct3D: 16 comes with a 16-bit depth buffer and no stencil;
    /// another value takes the desktop's format). Starting states: depth test
    /// on, clockwise faces culled (CULL_CW), solid fill (FILL_SOLID), lighting
    /// off, the projection of SetProjection.
    virtual long Create(HWND window, int width, int height, int fullScreen, int colorBits) = 0;
    /// Takes a new drawing-area size and sets the perspective projection from
    /// SetProjection's values and width / height.
    virtual void Reshape(int width, int height) = 0;
    /// Starts a frame: clears colour (to the background), depth and stencil.
    virtual void BeginDraw() = 0;
    /// Ends the frame and shows it on the window.
    virtual void EndDraw() = 0;
    /// Looks from a camera: nine floats, eye then target then up (a Camera
    /// will do); null keeps the view as it was.
    virtual void View(void* camera) = 0;
    /// Sets light number light->index from the record, switches it on and
    /// turns lighting on; null does nothing.
    virtual void Light(LIGHT* light) = 0;
    /// Sets the material of what is drawn next (front and back faces); null
    /// does nothing.
    virtual void Materiel(MATERIEL* material) = 0;
    /// Makes a vertex buffer of count vertices of size bytes each, filled from
    /// data when it is given. format is the VertexFlag word of one vertex;
    /// dynamic 1 (and only 1) asks for a buffer rewritten often. Null on failure.
    virtual void* CreateVertexBuffer(void* data, int count, int size, unsigned long format,
                                     int dynamic) = 0;
    /// Writes count * size bytes of data at the start of a vertex buffer; keep
    /// to the size it was made with. A null buffer or data does nothing.
    virtual void UpdateVertexBuffer(void* buffer, void* data, int count, int size) = 0;
    /// Selects the vertex buffer the next draws read, the bytes from one vertex
    /// to the next, and the VertexFlag word of its vertices.
    virtual void StreamSource(void* buffer, int stride, unsigned long format) = 0;
    /// Draws primitiveCount primitives of a PrimitiveCode from the stream
    /// through the bound index buffer; vertexCount is how many vertices the
    /// indices reach (Direct3D needs it). An unknown code draws nothing.
    virtual void DrawIndexedVertexBuffer(int vertexCount, int primitiveCount,
                                         unsigned long primitiveType) = 0;
    /// Draws primitiveCount primitives of a PrimitiveCode from the start of the
    /// stream; an unknown code draws nothing.
    virtual void DrawVertexBuffer(int primitiveCount, unsigned long primitiveType) = 0;
    /// Frees a vertex buffer; null does nothing.
    virtual void DeleteVertexBuffer(void* buffer) = 0;
    /// Makes an index buffer of count 32-bit indices. Direct3D keeps them in
    /// 16 bits: an index above 65535 wraps. Null on failure.
    virtual void* CreateIndexBuffer(unsigned int* indices, int count) = 0;
    /// Makes a buffer the indices of the next DrawIndexedVertexBuffer.
    virtual void BindIndexBuffer(void* buffer) = 0;
    /// Lets go of the index buffer after the indexed draws.
    virtual void UnBindIndexBuffer() = 0;
    /// Frees an index buffer; null does nothing.
    virtual void DeleteIndexBuffer(void* buffer) = 0;
    /// Loads an image file (BMP, TGA, PNG, JPEG, PPM or DDS) as a texture; null,
    /// after a message box, when it cannot be read.
    virtual void* CreateTexture(char* fileName) = 0;
    /// Binds a texture to a stage (texture unit), which ParamTex and
    /// TextureStageState then address. On OpenGL the stage reads texture-
    /// coordinate set `stage` of the current stream: bind after StreamSource.
    virtual void BindTexture(void* texture, int stage) = 0;
    /// Sets how the current stage samples: a TexParamCode (wrap in u or v,
    /// magnification or minification filter) to a TexValueCode.
    virtual void ParamTex(int parameter, int value) = 0;
    /// Sets how the current stage combines colour or alpha: a StageParamCode
    /// to a StageValueCode.
    virtual void TextureStageState(unsigned long parameter, unsigned long value) = 0;
    /// Unbinds the texture of the last stage bound and steps one stage down:
    /// one call per bound stage undoes them all.
    virtual void UnBindTexture() = 0;
    /// Frees a texture; null does nothing.
    virtual void DeleteTexture(void* texture) = 0;
    /// Loads the font Write draws with: an image (a PNG on OpenGL) of one row of
    /// glyphCount equally wide cells, the first showing character firstChar.
    virtual void CreateText(char* fontFile, int glyphCount, int firstChar) = 0;
    /// Draws text with the font of CreateText, its first character's top-left
    /// corner at (x, y) pixels from the top left; a line feed goes down a line.
    virtual void Write(const char* text, float x, float y) = 0;
    /// Frees the font of CreateText.
    virtual void DeleteText() = 0;
    /// Saves the current model transform, for PopMatrix to bring back.
    virtual void PushMatrix() = 0;
    /// Brings back the model transform of the matching PushMatrix.
    virtual void PopMatrix() = 0;
    /// Turns what is drawn next by angle radians about the axis (x, y, z).
    virtual void Rotatef(float angle, float x, float y, float z) = 0;
    /// Moves what is drawn next by (x, y, z).
    virtual void Translatef(float x, float y, float z) = 0;
    /// Scales what is drawn next by x, y and z along the axes.
    virtual void Scalef(float x, float y, float z) = 0;
    /// Copies the projection (MATRIX_PROJECTION) or model-view
    /// (MATRIX_MODELVIEW) matrix into 16 floats, translation in elements 3, 7
    /// and 11 on every back-end. Another id, or null, leaves nothing written.
    virtual void GetMatrix(float* destination, unsigned long id) = 0;
    /// Sets the background colour from channels 0 to 1 (the background fields
    /// keep them times 255).
    virtual void ClearColor(float red, float green, float blue) = 0;
    /// Chooses which winding, as seen on screen, is culled: a CullCode. An
    /// unknown code shows a message and changes nothing.
    virtual void CullingMode(unsigned long mode) = 0;
    /// Draws polygons as points, lines or filled: a FillCode. An unknown code
    /// shows a message and changes nothing.
    virtual void FillMode(unsigned long mode) = 0;
    /// Turns on a StateCode: lighting, depth writes, depth test, blending,
    /// alpha test, fog or stencil test.
    virtual void Enable(unsigned long state) = 0;
    /// Turns off a StateCode.
    virtual void Disable(unsigned long state) = 0;
    /// Sets the blend factors, both BlendCodes. A code an argument does not
    /// take falls back: source alpha for the source; one minus source alpha
    /// (OpenGL) or one minus destination alpha (Direct3D) for the destination.
    virtual void BlendingFunc(unsigned long source, unsigned long destination) = 0;
    /// Sets the alpha test: a CompareCode (unknown: always) and the reference,
    /// 0 to 1 on OpenGL but 0 to 255 on Direct3D.
    virtual void AlphaFunc(unsigned long function, float reference) = 0;
    /// Packs channels 0 to 1 into the colour word of VERTEX_DIFFUSE, in the
    /// byte order of this back-end (see ColorWordGL, ColorWordD3D).
    virtual unsigned long ColorRGBA(float red, float green, float blue, float alpha) = 0;
    /// Draws a solid cube of edge size about the origin, with normals.
    ///
    /// On Direct3D the first call of each shape makes its mesh and draws
    /// nothing; later calls draw that mesh, whatever their arguments.
    virtual void Cube(float size) = 0;
    /// Draws a solid sphere about the origin, slices around and stacks from
    /// pole to pole (Direct3D: see Cube for the first call).
    virtual void Sphere(float radius, int slices, int stacks) = 0;
    /// Draws a solid torus about the origin, sides segments around its tube
    /// and rings around its axis (Direct3D: see Cube for the first call).
    virtual void Torus(float innerRadius, float outerRadius, int sides, int rings) = 0;
    /// Draws the solid teapot about the origin (Direct3D: at one size, and see
    /// Cube for the first call).
    virtual void Teapot(float size) = 0;
    /// Sets the fog mode: FOG_MODE to a FogModeCode; other parameters are ignored.
    ///
    /// Declared int, float, float*: the table order of the three overloads.
    virtual void FogFunc(unsigned long parameter, int value) = 0;
    /// Sets where fog starts or ends, or its density: FOG_START, FOG_END,
    /// FOG_DENSITY; other parameters are ignored.
    virtual void FogFunc(unsigned long parameter, float value) = 0;
    /// Sets the fog colour: FOG_COLOR to red, green, blue, alpha, 0 to 1;
    /// other parameters, or null, are ignored.
    virtual void FogFunc(unsigned long parameter, float* value) = 0;

    /// \name Fog by its named codes
    /// The three operations above taken by a FogParamCode: each value goes to
    /// the operation its parameter reads, so `FogFunc(FOG_MODE, FOG_LINEAR)`
    /// and `FogFunc(FOG_START, 5)` do what they say (a plain int or double
    /// start, end or density is taken as the float it stands for). A back-end
    /// class brings them in with `using Vorn::Engine3D::FogFunc`.
    ///@{
    /// FOG_MODE to a FogModeCode.
    void FogFunc(FogParamCode parameter, FogModeCode mode)
    {
        FogFunc(static_cast<unsigned long>(parameter), static_cast<int>(mode));
    }
    /// FOG_MODE to a mode's number; FOG_START, FOG_END or FOG_DENSITY to the value.
    void FogFunc(FogParamCode parameter, int value)
    {
        if (parameter == FOG_MODE)
            FogFunc(static_cast<unsigned long>(parameter), value);
        else
            FogFunc(static_cast<unsigned long>(parameter), static_cast<float>(value));
    }
    /// FOG_START, FOG_END or FOG_DENSITY.
    void FogFunc(FogParamCode parameter, float value)
    {
        FogFunc(static_cast<unsigned long>(parameter), value);
    }
    /// FOG_START, FOG_END or FOG_DENSITY, from a double.
    void FogFunc(FogParamCode parameter, double value)
    {
        FogFunc(static_cast<unsigned long>(parameter), static_cast<float>(value));
    }
    /// FOG_COLOR to red, green, blue, alpha, 0 to 1.
    void FogFunc(FogParamCode parameter, float* value)
    {
        FogFunc(static_cast<unsigned long>(parameter), value);
    }
    ///@}
    /// Sets the stencil test: a CompareCode, the reference, and the mask both
    /// sides are ANDed with.
    virtual void StencilFunc(unsigned long function, unsigned long reference,
                             unsigned long mask) = 0;
    /// Sets which stencil bits drawing may write.
    virtual void StencilMask(unsigned long mask) = 0;
    /// Sets what the stencil value becomes when the stencil test fails, when
    /// the depth test fails, and when both pass: three StencilOpCodes.
    virtual void StencilOp(unsigned long fail, unsigned long depthFail, unsigned long pass) = 0;
    /// Releases the context or device of Create; delete every resource first.
    virtual void Delete() = 0;
    /// Starts Cg on this renderer, on the latest vertex and pixel profiles its
    /// context or device runs; after Create.
    virtual void ShaderCreateContext() = 0;
    /// Ends Cg on this renderer, destroying its context.
    virtual void ShaderDeleteContext() = 0;
    /// Compiles a Cg vertex program from a file; null when the renderer has no
    /// vertex profile. A program that does not compile still gives a handle
    /// (of Cg's null program), and cgGetLastListing says why.
    virtual void* ShaderCreateVSFromFile(char* fileName) = 0;
    /// Compiles a Cg pixel (fragment) program from a file; null when the
    /// renderer has no pixel profile. A program that does not compile still
    /// gives a handle (of Cg's null program), and cgGetLastListing says why.
    virtual void* ShaderCreatePSFromFile(char* fileName) = 0;
    /// Loads a compiled program into the context or device, before it is bound.
    virtual void ShaderLoadProgram(void* program) = 0;
    /// Finds a program's parameter by name; a handle to free with
    /// ShaderDeleteParam, null for a null program.
    virtual void* ShaderCreateParam(void* program, char* name) = 0;
    /// Frees a parameter handle; null does nothing.
    virtual void ShaderDeleteParam(void* parameter) = 0;
    /// Makes a sampler parameter read a texture of CreateTexture.
    virtual void ShaderSetTextureParameter(void* parameter, void* texture) = 0;
    /// Sets a matrix parameter from the renderer's matrices as they are now:
    /// a ShaderMatrixCode, as is or transposed, inverted (ShaderTransformCode).
    virtual void ShaderSetStateMatrixParameter(void* parameter, unsigned long matrix,
                                               unsigned long transform) = 0;
    /// Sets a float parameter from values[0].
    virtual void ShaderSetParameter1fv(void* parameter, const float* values) = 0;
    /// Sets a float2 parameter from values[0..1].
    virtual void ShaderSetParameter2fv(void* parameter, const float* values) = 0;
    /// Sets a float3 parameter from values[0..2].
    virtual void ShaderSetParameter3fv(void* parameter, const float* values) = 0;
    /// Sets a float4 parameter from values[0..3].
    virtual void ShaderSetParameter4fv(void* parameter, const float* values) = 0;
    /// Draws with a vertex program from now on; null does nothing.
    virtual void ShaderBindVS(void* program) = 0;
    /// Goes back to fixed-function vertex processing.
    virtual void ShaderUnBindVS() = 0;
    /// Draws with a pixel program from now on; null does nothing.
    virtual void ShaderBindPS(void* program) = 0;
    /// Goes back to fixed-function pixel processing.
    virtual void ShaderUnBindPS() = 0;
    /// Destroys a program and frees its handle; null does nothing.
    virtual void ShaderDestroyProgram(void* program) = 0;

    // Shared by every back-end; public so that applications and tests can
    // see what the renderer holds.

    int sizeX;       ///< Drawing-area width in pixels (Create, Reshape).
    int sizeY;       ///< Drawing-area height in pixels (Create, Reshape).
    HWND hWnd;       ///< The window of Create; null before it (and after Delete on OpenGL).
    int fullScreen;  ///< The fullScreen argument of Create.
    int colorBits;   ///< The colorBits argument of Create (32 until then).
    int backGroundR; ///< Background red, 0 to 255.
    int backGroundG; ///< Background green, 0 to 255.
    int backGroundB; ///< Background blue, 0 to 255.
    float fov;       ///< Vertical field of view in degrees (90 until SetProjection).
    float zNear;     ///< Distance of the near plane (0.1 until SetProjection).
    float zFar;      ///< Distance of the far plane (1000 until SetProjection).
};

} // namespace Vorn
