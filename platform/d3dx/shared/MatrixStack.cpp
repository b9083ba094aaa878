// ID3DXMatrixStack: a vector of matrices, the top at the back.
#include <d3dx9math.h>

#include "Unknown.h"

#include <new>
#include <vector>

namespace {

// Keeps the matrices in a vector whose back is the top. There is always at least one entry: the
// constructor creates one, and Pop refuses to remove the last. Every method can therefore use
// back() without checking for an empty vector.
class MatrixStack final : public vorn_d3dx::Unknown<ID3DXMatrixStack> {
public:
    MatrixStack() : stack_(1)
    {
        // The stack starts as a single identity matrix, so GetTop works before any Push or Load.
        D3DXMatrixIdentity(&stack_.back());
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryAs(iid, IID_ID3DXMatrixStack, object);
    }

    HRESULT Pop() override
    {
        // Refusing when only one entry is left keeps back() valid for all the other methods. A Pop
        // with nothing pushed returns D3DERR_INVALIDCALL and leaves the top unchanged.
        if (stack_.size() <= 1)
            return D3DERR_INVALIDCALL;
        stack_.pop_back();
        return D3D_OK;
    }

    HRESULT Push() override
    {
        try {
            // Push copies the current top, so later edits change only the new entry, and Pop
            // brings back the old one. If allocation fails, the vector is left as it was.
            D3DXMATRIX top = stack_.back();
            stack_.push_back(top);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return D3D_OK;
    }

    HRESULT LoadIdentity() override
    {
        D3DXMatrixIdentity(&stack_.back());
        return D3D_OK;
    }

    HRESULT LoadMatrix(const D3DXMATRIX* m) override
    {
        if (!m)
            return D3DERR_INVALIDCALL;
        stack_.back() = *m;
        return D3D_OK;
    }

    HRESULT MultMatrix(const D3DXMATRIX* m) override
    {
        if (!m)
            return D3DERR_INVALIDCALL;
        // Computes top = top * m. With the row-vector convention of D3DX, m is applied after the
        // transforms already on the stack.
        D3DXMatrixMultiply(&stack_.back(), &stack_.back(), m);
        return D3D_OK;
    }

    HRESULT MultMatrixLocal(const D3DXMATRIX* m) override
    {
        if (!m)
            return D3DERR_INVALIDCALL;
        // Computes top = m * top, so m is applied first, in the local space of the current top.
        D3DXMatrixMultiply(&stack_.back(), m, &stack_.back());
        return D3D_OK;
    }

    HRESULT RotateAxis(const D3DXVECTOR3* axis, FLOAT angle) override
    {
        if (!axis)
            return D3DERR_INVALIDCALL;
        D3DXMATRIX r;
        // D3DXMatrixRotationAxis returns its output pointer. The rotation therefore goes straight
        // into MultMatrix, and the null check there always passes.
        return MultMatrix(D3DXMatrixRotationAxis(&r, axis, angle));
    }

    HRESULT RotateAxisLocal(const D3DXVECTOR3* axis, FLOAT angle) override
    {
        if (!axis)
            return D3DERR_INVALIDCALL;
        D3DXMATRIX r;
        return MultMatrixLocal(D3DXMatrixRotationAxis(&r, axis, angle));
    }

    HRESULT RotateYawPitchRoll(FLOAT yaw, FLOAT pitch, FLOAT roll) override
    {
        D3DXMATRIX r;
        return MultMatrix(D3DXMatrixRotationYawPitchRoll(&r, yaw, pitch, roll));
    }

    HRESULT RotateYawPitchRollLocal(FLOAT yaw, FLOAT pitch, FLOAT roll) override
    {
        D3DXMATRIX r;
        return MultMatrixLocal(D3DXMatrixRotationYawPitchRoll(&r, yaw, pitch, roll));
    }

    HRESULT Scale(FLOAT x, FLOAT y, FLOAT z) override
    {
        D3DXMATRIX s;
        return MultMatrix(D3DXMatrixScaling(&s, x, y, z));
    }

    HRESULT ScaleLocal(FLOAT x, FLOAT y, FLOAT z) override
    {
        D3DXMATRIX s;
        return MultMatrixLocal(D3DXMatrixScaling(&s, x, y, z));
    }

    HRESULT Translate(FLOAT x, FLOAT y, FLOAT z) override
    {
        D3DXMATRIX t;
        return MultMatrix(D3DXMatrixTranslation(&t, x, y, z));
    }

    HRESULT TranslateLocal(FLOAT x, FLOAT y, FLOAT z) override
    {
        D3DXMATRIX t;
        return MultMatrixLocal(D3DXMatrixTranslation(&t, x, y, z));
    }

    // Returns a pointer into the vector. A later Push that reallocates, or a Pop, can leave it
    // dangling.
    D3DXMATRIX* GetTop() override { return &stack_.back(); }

private:
    std::vector<D3DXMATRIX> stack_;
};

} // namespace

// The flags argument is ignored. If allocation fails, *stack is set to null and the function
// returns E_OUTOFMEMORY.
HRESULT D3DXCreateMatrixStack(DWORD /*flags*/, LPD3DXMATRIXSTACK* stack)
{
    if (!stack)
        return D3DERR_INVALIDCALL;
    *stack = new (std::nothrow) MatrixStack();
    return *stack ? D3D_OK : E_OUTOFMEMORY;
}
