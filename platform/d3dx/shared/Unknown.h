// Reference counting and QueryInterface shared by the D3DX objects of both
// faces; included after the face's header.
#pragma once

namespace vorn_d3dx {

template <class Interface>
class Unknown : public Interface {
public:
    ULONG AddRef() override { return ++references_; }

    ULONG Release() override
    {
        ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~Unknown() = default;

    // Answers for IUnknown and for the object's own interface.
    HRESULT QueryAs(REFIID iid, const GUID& own, void** object)
    {
        if (!object)
            return E_POINTER;
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, own)) {
            AddRef();
            *object = static_cast<Interface*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

private:
    ULONG references_ = 1;
};

} // namespace vorn_d3dx
