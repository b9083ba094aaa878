#pragma once

// Index buffers of one OpenGL renderer.
class IndexBufferGL {
public:
    IndexBufferGL();
    ~IndexBufferGL();
    IndexBufferGL& operator=(const IndexBufferGL& other) = default;

    void* Create(unsigned int* indices, int count);
    void* Create_noARB(unsigned int* indices, int count);
    void Bind(void* handle);
    void UnBind();
    void Delete(void* handle);

    int liveCount = 0;
};
