/*
 * Fills the engine's type registry with UI components, so that content can name them and bindings
 * can call chosen methods on them. Each registration returns a record, and the operations of that
 * type are attached to it by name. Graphic and Selectable get records of their own first, and the
 * concrete types then name one of them as base.
 */
#include "engine/ui/UiTypes.h"

#include "engine/content/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

void RegisterUiTypes() {
    static bool done = false;
    if (done) return;
    done = true;

    RegisterComponent<RectTransform>("RectTransform");
    RegisterComponent<Canvas>("Canvas");
    RegisterComponent<GridLayoutGroup>("GridLayoutGroup");
    RegisterComponent<RectMask2D>("RectMask2D");
    // The returned record is used straight away, before the next registration, so nothing here
    // depends on the reference staying good afterwards. Keep that order when adding types.
    TypeInfo& scroll = RegisterComponent<ScrollRect>("ScrollRect");
    RegisterOperation(scroll, "ScrollBy", &ScrollRect::ScrollBy);
    TypeInfo& group = RegisterComponent<CanvasGroup>("CanvasGroup");
    RegisterOperation(group, "SetAlpha", &CanvasGroup::SetAlpha);
    RegisterOperation(group, "SetInteractable", &CanvasGroup::SetInteractable);
    RegisterOperation(group, "SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);

    // Abstract bases: records for references and shared operations, nothing files create.
    TypeInfo& graphic = RegisterType<Graphic>("Graphic");
    RegisterOperation(graphic, "SetRaycastTarget", &Graphic::SetRaycastTarget);
    TypeInfo& selectable = RegisterType<Selectable>("Selectable");
    // SetInteractable is attached twice, here and on CanvasGroup, as two operations of the same
    // name on separate records.
    RegisterOperation(selectable, "SetInteractable", &Selectable::SetInteractable);
    RegisterOperation(selectable, "Press", &Selectable::Press);

    // Naming Graphic as base is what ties Image to the shared SetRaycastTarget; SetFillAmount
    // belongs to Image alone.
    TypeInfo& image = RegisterComponent<Image, Graphic>("Image");
    RegisterOperation(image, "SetFillAmount", &Image::SetFillAmount);
    RegisterComponent<RawImage, Graphic>("RawImage");
    TypeInfo& text = RegisterComponent<Text, Graphic>("Text");
    RegisterOperation(text, "SetText", &Text::SetText);

    RegisterComponent<Button, Selectable>("Button");
    TypeInfo& toggle = RegisterComponent<Toggle, Selectable>("Toggle");
    // The two setters are offered separately, so a binding picks between them by name.
    RegisterOperation(toggle, "SetIsOn", &Toggle::SetIsOn);
    RegisterOperation(toggle, "SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}

}  // namespace engine
