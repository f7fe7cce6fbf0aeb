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

    for level, key in TUNINGS.items():
        path = os.path.join(ROOT, "Data", level + "_Tuning.json")
        with open(path) as f:
            tuning = json.load(f)
        tuning["m_EndCard"] = "Phrases/" + key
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

    with open(scene_path, "w") as f:
        f.write(dump(scene))
    return 0


if __name__ == "__main__":
    sys.exit(main())
