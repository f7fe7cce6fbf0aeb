#pragma once
// Cross-promotion buttons. The stand-in promotes nothing; a call is only reported.
namespace engine {
class Object;
}

namespace sdk {

class CrossPromo {
public:
    // Would fill `button` with a promotion; here reports the call (with the button's name) and
    // leaves the button as it is. A null button is warned about.
    static void UpdateButton(engine::Object* button, bool allowNativeAds);
};

}  // namespace sdk
