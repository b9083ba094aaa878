#pragma once

// Textures of one OpenGL renderer: image files in, GL texture names out.
class TextureGL {
public:
    TextureGL();
    ~TextureGL();
    TextureGL& operator=(const TextureGL& other) = default;

    unsigned int* Create(const char* fileName);
    void Bind(void* handle, int unit);
    void ParamTex(int parameter, int value);
    void TextureStageState(unsigned long parameter, unsigned long value);
    void UnBind();
    void Delete(void* handle);

    int textureCount = 0;

private:
    long Load_JPEG(const char* fileName, unsigned int* texture);
    long Load_TGA(const char* fileName, unsigned int* texture);
    long Load_BMP(const char* fileName, unsigned int* texture);
    long Load_PPM(const char* fileName, unsigned int* texture);
    long Load_PNG(const char* fileName, unsigned int* texture);
    long Load_DDS(const char* fileName, unsigned int* texture);
};
