#!/usr/bin/env python3
"""Writes the phrase assets of the bundled game into content/Phrases/, one LanguageData per key,
and puts the language manager, the translated labels and the language button into the gameplay
scene. Texts are in the order of the supported languages: English, Chinese, Japanese, Spanish,
Portuguese, Russian, French, Vietnamese. Run again after changing a text; the files are committed."""
import json
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

PHRASES = {
    "Play": ["Play", "开始", "プレイ", "Jugar", "Jogar", "Играть", "Jouer", "Chơi"],
    "Levels": ["Levels", "关卡", "レベル", "Niveles", "Níveis", "Уровни", "Niveaux", "Màn chơi"],
    "Back": ["Back", "返回", "戻る", "Atrás", "Voltar", "Назад", "Retour", "Quay lại"],
    "Continue": ["Continue?", "继续？", "続ける？", "¿Continuar?", "Continuar?", "Продолжить?", "Continuer ?",
                 "Tiếp tục?"],
    "Free": ["Free", "免费", "無料", "Gratis", "Grátis", "Бесплатно", "Gratuit", "Miễn phí"],
    "Next": ["Next", "下一关", "次へ", "Siguiente", "Próximo", "Далее", "Suivant", "Tiếp"],
    "Menu": ["Menu", "菜单", "メニュー", "Menú", "Menu", "Меню", "Menu", "Menu"],
    "Settings": ["Settings", "设置", "設定", "Ajustes", "Definições", "Настройки", "Réglages", "Cài đặt"],
    "NoAds": ["No ads", "去广告", "広告なし", "Sin anuncios", "Sem anúncios", "Без рекламы", "Sans pub",
              "Không quảng cáo"],
    "Close": ["Close", "关闭", "閉じる", "Cerrar", "Fechar", "Закрыть", "Fermer", "Đóng"],
    "RateTitle": ["Enjoying Quillo?", "喜欢 Quillo 吗？", "Quillo は楽しい？", "¿Te gusta Quillo?",
                  "Gostas de Quillo?", "Нравится Quillo?", "Vous aimez Quillo ?", "Bạn thích Quillo chứ?"],
    "Rate": ["Rate", "评分", "評価する", "Valorar", "Avaliar", "Оценить", "Noter", "Đánh giá"],
    "Later": ["Later", "以后再说", "あとで", "Más tarde", "Mais tarde", "Позже", "Plus tard", "Để sau"],
    "LanguageName": ["English", "中文", "日本語", "Español", "Português", "Русский", "Français", "Tiếng Việt"],
    # End cards, one per bundled level (its tuning data names it).
    "LevelEnd_0": ["Well done!", "太棒了！", "よくできました！", "¡Bien hecho!", "Muito bem!", "Отлично!", "Bravo !",
                   "Làm tốt lắm!"],
    "LevelEnd_1": ["Great job!", "干得好！", "すごい！", "¡Buen trabajo!", "Ótimo trabalho!", "Молодец!",
                   "Super travail !", "Tuyệt vời!"],
    "LevelEnd_2": ["Brilliant!", "真聪明！", "お見事！", "¡Genial!", "Brilhante!", "Блестяще!", "Génial !",
                   "Xuất sắc!"],
}
# The hero's line at each puzzle, per level (the level's tuning data lists them; line k belongs
# to puzzle k + 1), with the bubble's size.
LINES = {
    "Meadow": [
        (["I'm so hungry!", "我好饿！", "お腹ペコペコ！", "¡Tengo mucha hambre!", "Estou com tanta fome!",
          "Я так голоден!", "J'ai trop faim !", "Mình đói quá!"], [1, 1, 1]),
        (["How do I climb up there?", "我怎么爬上去？", "どうやって登ろう？", "¿Cómo subo ahí?", "Como subo até lá?",
          "Как туда забраться?", "Comment grimper là-haut ?", "Làm sao leo lên đó?"], [1.2, 1, 1]),
    ],
    "Harbor": [
        (["How do I get across?", "我怎么过去？", "どうやって渡ろう？", "¿Cómo cruzo?", "Como atravesso?",
          "Как перебраться?", "Comment traverser ?", "Làm sao qua được?"], [1.1, 1, 1]),
        (["The gate is locked.", "门锁住了。", "門に鍵がかかってる。", "La puerta está cerrada.",
          "O portão está trancado.", "Ворота заперты.", "Le portail est fermé.", "Cổng bị khóa rồi."], [1.1, 1, 1]),
        (["It's so dark here...", "这里好黑……", "ここは真っ暗…", "Qué oscuro está aquí...", "Está tão escuro aqui...",
          "Здесь так темно...", "Il fait si sombre ici...", "Ở đây tối quá..."], [1.1, 1, 1]),
    ],
    "Attic": [
        (["What could help me here?", "什么能帮我？", "何が役に立つかな？", "¿Qué me puede ayudar?",
          "O que pode me ajudar?", "Что мне поможет?", "Qu'est-ce qui pourrait m'aider ?",
          "Cái gì giúp được mình nhỉ?"], [1.2, 1, 1]),
        (["I need to get down!", "我得下去！", "降りなきゃ！", "¡Tengo que bajar!", "Preciso descer!",
          "Мне нужно спуститься!", "Je dois descendre !", "Mình phải xuống dưới!"], [1.1, 1, 1]),
    ],
}
LEVEL_INDEX = {"Meadow": 0, "Harbor": 1, "Attic": 2}

# The hero's speech bubble: a world-space canvas over the head; it scales from nothing to a
# line's bubble size, (1, 1, 1) being 2.6 x 0.85 world units.
BUBBLE = {
    "name": "Bubble", "id": "bubble", "position": [0, 2.75, 0],
    "components": [
        {"type": "RectTransform", "m_SizeDelta": [0, 0]},
        {"type": "Canvas", "m_RenderMode": "WorldSpace", "m_WorldSize": [2.6, 0.85]},
        {"type": "DialogueBox", "m_ObjectRect": "#bubble:RectTransform", "m_Text": "#bubbleText:Text"},
    ],
    "children": [
        {"name": "Back", "components": [
            {"type": "RectTransform", "m_AnchorMin": [0, 0], "m_AnchorMax": [1, 1], "m_SizeDelta": [0, 0]},
            {"type": "Image", "m_Color": [1, 1, 1, 0.95], "m_RaycastTarget": False}]},
        {"name": "Label", "id": "bubbleText", "components": [
            {"type": "RectTransform", "m_AnchorMin": [0, 0], "m_AnchorMax": [1, 1], "m_SizeDelta": [-0.2, -0.1]},
            {"type": "Text", "m_Text": "", "m_FontSize": 0.25, "m_Color": [0.12, 0.12, 0.2, 1],
             "m_Alignment": "Center", "m_RaycastTarget": False}]},
    ],
}

# Label text in the scene -> the key that now provides it.
LABELS = {"Play": "Play", "Levels": "Levels", "Back": "Back", "Continue?": "Continue", "Free": "Free",
          "Next": "Next", "Menu": "Menu", "Settings": "Settings", "No ads": "NoAds", "Close": "Close",
          "Enjoying Quillo?": "RateTitle", "Rate": "Rate", "Later": "Later"}
TUNINGS = {"Meadow": "LevelEnd_0", "Harbor": "LevelEnd_1", "Attic": "LevelEnd_2"}


def dump(data, indent=0, width=110, lead=0):
    """JSON as the content files are written: a value goes on one line when it fits in `width`
    columns (after `lead` characters of key), else its members go one per line, two spaces deeper."""
    flat = json.dumps(data, ensure_ascii=False, separators=(", ", ": "))
    end = "\n" if indent == 0 else ""
    if indent + lead + len(flat) <= width or not isinstance(data, (dict, list)) or not data:
        return flat + end
    pad = " " * (indent + 2)
    if isinstance(data, dict):
        items = []
        for k, v in data.items():
            key = json.dumps(k, ensure_ascii=False) + ": "
            items.append(pad + key + dump(v, indent + 2, width, len(key)))
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}" + end
    return "[\n" + ",\n".join(pad + dump(v, indent + 2, width) for v in data) + "\n" + " " * indent + "]" + end


def text_of(node):
    for c in node.get("components", []):
        if c.get("type") == "Text":
            return c
    return None


def walk(node, fn):
    fn(node)
    for child in node.get("children", []):
        walk(child, fn)


def main():
    os.makedirs(os.path.join(ROOT, "Phrases"), exist_ok=True)
    for key, texts in PHRASES.items():
        assert len(texts) == 8, key
        with open(os.path.join(ROOT, "Phrases", key + ".json"), "w") as f:
            f.write(dump({"type": "LanguageData", "m_Key": key, "m_Languages": texts}))

    for level, lines in LINES.items():
        for k, (texts, size) in enumerate(lines):
            assert len(texts) == 8, (level, k)
            key = f"Puzzle_{LEVEL_INDEX[level]}_{k + 1}_Quillo"
            with open(os.path.join(ROOT, "Phrases", key + ".json"), "w") as f:
                f.write(dump({"type": "LanguageData", "m_Key": key, "m_Languages": texts, "m_DiagBoxSize": size}))

    for level, key in TUNINGS.items():
        path = os.path.join(ROOT, "Data", level + "_Tuning.json")
        with open(path) as f:
            tuning = json.load(f)
        tuning["m_EndCard"] = "Phrases/" + key
        tuning["m_QuilloDialogs"] = [f"Phrases/Puzzle_{LEVEL_INDEX[level]}_{k + 1}_Quillo"
                                     for k in range(len(LINES[level]))]
        with open(path, "w") as f:
            f.write(dump(tuning))

    scene_path = os.path.join(ROOT, "Scenes", "Gameplay.json")
    with open(scene_path) as f:
        scene = json.load(f)
    roots = scene["objects"]

    def translate(node):
        t = text_of(node)
        if not t:
            return
        comps = node["components"]
        if any(c.get("type") in ("UITextTranslator", "UIEndOfLevelText") for c in comps):
            return
        if t.get("m_Text") == "Well done!":
            comps.append({"type": "UIEndOfLevelText"})
        elif t.get("m_Text") in LABELS:
            comps.append({"type": "UITextTranslator", "m_LangKey": LABELS[t["m_Text"]]})

    for root in roots:
        walk(root, translate)

    if not any(r.get("name") == "Languages" for r in roots):
        roots.insert(1, {"name": "Languages", "components": [
            {"type": "LanguageManager", "m_Phrases": ["Phrases/" + k for k in PHRASES]}]})

    def add_language_button(node):
        if not any(c.get("name") == "NoAds" for c in node.get("children", [])):
            for child in node.get("children", []):
                add_language_button(child)
            return
        kids = node["children"]
        if any(c.get("name") == "Language" for c in kids):
            return
        no_ads = next(c for c in kids if c["name"] == "NoAds")
        button = json.loads(json.dumps(no_ads))
        button["name"] = "Language"
        rect = button["components"][0]
        rect["m_AnchoredPosition"] = [0, -70]
        button["components"] = [rect, {"type": "Image", "m_Color": [0.26, 0.52, 0.96, 1]},
                                {"type": "Button", "m_OnClick": [{"target": "Languages:LanguageManager",
                                                                   "operation": "CycleLanguages"}]}]
        label = button["children"][0]
        label["components"] = [c for c in label["components"] if c["type"] != "UITextTranslator"]
        text_of(label)["m_Text"] = "English"
        label["components"].append({"type": "UITextTranslator", "m_LangKey": "LanguageName"})
        kids.insert(kids.index(no_ads) + 1, button)

    for root in roots:
        add_language_button(root)

    hero = next(r for r in roots if r.get("tag") == "Player")
    if not any(c.get("name") == "Bubble" for c in hero["children"]):
        hero["children"].append(BUBBLE)
    managers = next(r for r in roots if r.get("name") == "Managers")
    if not any(c.get("type") == "DialogueBoxManager" for c in managers["components"]):
        managers["components"].append({"type": "DialogueBoxManager", "m_QuilloBox": "#bubble:DialogueBox"})

    with open(scene_path, "w") as f:
        f.write(dump(scene))
    return 0


if __name__ == "__main__":
    sys.exit(main())
