#pragma once
// The SDK's native layer. On a phone it talks to the platform; this stand-in has nothing to talk
// to, so the bridge does nothing and only names its platform (for the call log).
namespace sdk {

class NativeBridge {
public:
    virtual ~NativeBridge() = default;
    // The platform this bridge stands for.
    virtual const char* Platform() const { return "android"; }
};

}  // namespace sdk
