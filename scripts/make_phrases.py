#!/usr/bin/env python3
"""Writes the phrase assets of the bundled game into content/Phrases/, one LanguageData per key,
and puts the language manager, the translated labels and the language button into the gameplay
scene. Texts are in the order of the supported languages: English, Chinese, Japanese, Spanish,
Portuguese, Russian, French, Vietnamese. Every text of the game is here: the labels, the end cards,
the hero's line at each puzzle and what the levels' creatures say. A phrase without a text in
some language is reported by key and language, and nothing is written. Run again after changing a
text (after scripts/make_levels.py when the level list changed); the files are committed."""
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
    "LevelEnd_3": ["Sweet!", "真甜！", "スイート！", "¡Qué dulce!", "Que doce!", "Сладко!", "Trop bon !", "Ngọt ngào!"],
    "LevelEnd_4": ["Sunny work!", "阳光满满！", "晴れやか！", "¡Soleado!", "Ensolarado!", "Солнечно!", "Ensoleillé !",
                   "Nắng đẹp!"],
    "LevelEnd_5": ["Cool!", "好酷！", "クール！", "¡Genial y fresco!", "Que fixe!", "Круто!", "Trop cool !", "Mát lạnh!"],
    "LevelEnd_6": ["Fearless!", "无所畏惧！", "こわくない！", "¡Sin miedo!", "Sem medo!", "Бесстрашно!", "Intrépide !",
                   "Không sợ hãi!"],
    "LevelEnd_7": ["Oasis found!", "找到绿洲了！", "オアシス発見！", "¡Oasis encontrado!", "Oásis encontrado!",
                   "Оазис найден!", "Oasis trouvée !", "Tìm thấy ốc đảo!"],
    "LevelEnd_8": ["Blooming good!", "花开满园！", "満開！", "¡Floreciente!", "Florescente!", "Цветёт и пахнет!",
                   "Tout en fleurs !", "Nở rộ!"],
    "LevelEnd_9": ["Treasure found!", "找到宝藏了！", "お宝発見！", "¡Tesoro encontrado!", "Tesouro encontrado!",
                   "Клад найден!", "Trésor trouvé !", "Tìm thấy kho báu!"],
    "LevelEnd_10": ["Ship saved!", "船得救了！", "船は無事！", "¡Barco salvado!", "Navio salvo!", "Корабль спасён!",
                    "Navire sauvé !", "Con tàu được cứu!"],
    "LevelEnd_11": ["Long live Quillo!", "Quillo 万岁！", "Quillo ばんざい！", "¡Viva Quillo!", "Viva Quillo!",
                    "Да здравствует Quillo!", "Vive Quillo !", "Quillo muôn năm!"],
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
        (["Time to sail home!", "该航行回家了！", "船で帰ろう！", "¡Hora de volver a casa!", "Hora de navegar para casa!",
          "Пора плыть домой!", "On rentre en bateau !", "Đến lúc về nhà rồi!"], [1.1, 1, 1]),
    ],
    "Attic": [
        (["What could help me here?", "什么能帮我？", "何が役に立つかな？", "¿Qué me puede ayudar?",
          "O que pode me ajudar?", "Что мне поможет?", "Qu'est-ce qui pourrait m'aider ?",
          "Cái gì giúp được mình nhỉ?"], [1.2, 1, 1]),
        (["I need to get down!", "我得下去！", "降りなきゃ！", "¡Tengo que bajar!", "Preciso descer!",
          "Мне нужно спуститься!", "Je dois descendre !", "Mình phải xuống dưới!"], [1.1, 1, 1]),
        (["A music box! It won't play.", "八音盒！它不响了。", "オルゴール！鳴らないや。", "¡Una caja de música! No suena.",
          "Uma caixa de música! Não toca.", "Шкатулка! Не играет.", "Une boîte à musique ! Elle ne joue pas.",
          "Hộp nhạc! Nó không kêu."], [1.3, 1, 1]),
    ],
    "Bakery": [
        (["The oven is cold.", "烤箱是冷的。", "オーブンが冷たい。", "El horno está frío.", "O forno está frio.",
          "Печь холодная.", "Le four est froid.", "Lò nướng nguội rồi."], [1, 1, 1]),
        (["Something for the birthday cake?", "给生日蛋糕加点什么？", "誕生日ケーキに何か？", "¿Algo para la tarta?",
          "Algo para o bolo de anos?", "Что-нибудь для торта?", "Quelque chose pour le gâteau ?",
          "Thêm gì cho bánh sinh nhật?"], [1.3, 1, 1]),
        (["All this baking makes me thirsty.", "烤了这么多，我渴了。", "焼いてたら喉が渇いた。", "Hornear me da sed.",
          "Tanto forno deu-me sede.", "От выпечки хочется пить.", "Toute cette cuisine donne soif.",
          "Nướng bánh làm mình khát."], [1.3, 1, 1]),
    ],
    "Beach": [
        (["The sun is too hot!", "太阳太晒了！", "日差しが暑すぎる！", "¡El sol quema!", "O sol está tão quente!",
          "Солнце слишком жаркое!", "Le soleil tape trop !", "Nắng nóng quá!"], [1.1, 1, 1]),
        (["Let's build a sandcastle!", "来堆沙堡吧！", "砂のお城を作ろう！", "¡Hagamos un castillo!",
          "Vamos fazer um castelo!", "Построим замок из песка!", "Un château de sable !", "Xây lâu đài cát nào!"],
         [1.2, 1, 1]),
        (["How do I reach the island?", "我怎么去小岛？", "島へはどう行こう？", "¿Cómo llego a la isla?",
          "Como chego à ilha?", "Как добраться до острова?", "Comment aller sur l'île ?", "Làm sao ra đảo?"],
         [1.2, 1, 1]),
        (["A crab took my spot!", "螃蟹占了我的位置！", "カニに場所を取られた！", "¡Un cangrejo me quitó el sitio!",
          "Um caranguejo roubou o meu lugar!", "Краб занял моё место!", "Un crabe a pris ma place !",
          "Con cua chiếm chỗ mình!"], [1.3, 1, 1]),
    ],
    "Snowfield": [
        (["Brr, I'm freezing!", "呜，好冷！", "ブルル、寒い！", "¡Brr, me congelo!", "Brr, estou gelado!",
          "Брр, я замерзаю!", "Brr, je gèle !", "Brr, lạnh cóng!"], [1, 1, 1]),
        (["The snowman needs a nose.", "雪人需要一个鼻子。", "雪だるまに鼻がない。", "Al muñeco le falta la nariz.",
          "O boneco precisa de nariz.", "Снеговику нужен нос.", "Le bonhomme n'a pas de nez.",
          "Người tuyết cần cái mũi."], [1.3, 1, 1]),
        (["My sled is stuck.", "我的雪橇卡住了。", "ソリが動かない。", "Mi trineo está atascado.", "O meu trenó encalhou.",
          "Санки застряли.", "Ma luge est coincée.", "Xe trượt bị kẹt rồi."], [1.1, 1, 1]),
        (["It's getting dark...", "天要黑了……", "暗くなってきた…", "Está oscureciendo...", "Está a escurecer...",
          "Темнеет...", "Il commence à faire nuit...", "Trời tối dần..."], [1.1, 1, 1]),
    ],
    # The forest has no lines: its creatures do the talking.
    "Forest": [],
    "Desert": [
        (["Water, please!", "请给我水！", "水をください！", "¡Agua, por favor!", "Água, por favor!", "Воды, пожалуйста!",
          "De l'eau, s'il vous plaît !", "Cho mình nước với!"], [1, 1, 1]),
        (["The camel won't budge.", "骆驼一动不动。", "ラクダが動かない。", "El camello no se mueve.", "O camelo não se mexe.",
          "Верблюд не двигается.", "Le chameau ne bouge pas.", "Con lạc đà không chịu đi."], [1.2, 1, 1]),
        (["A sandstorm is coming!", "沙尘暴来了！", "砂嵐が来る！", "¡Viene una tormenta de arena!", "Vem aí uma tempestade!",
          "Надвигается буря!", "Une tempête de sable arrive !", "Bão cát sắp đến!"], [1.3, 1, 1]),
        (["The door is locked tight.", "门锁得紧紧的。", "扉が固く閉まってる。", "La puerta está bien cerrada.",
          "A porta está bem trancada.", "Дверь крепко заперта.", "La porte est bien fermée.", "Cửa khóa chặt rồi."],
         [1.2, 1, 1]),
        (["Which way to the oasis?", "绿洲在哪边？", "オアシスはどっち？", "¿Por dónde está el oasis?", "Onde fica o oásis?",
          "Где же оазис?", "Où est l'oasis ?", "Ốc đảo ở hướng nào?"], [1.2, 1, 1]),
    ],
    "Garden": [
        (["It's pouring!", "下大雨了！", "土砂降りだ！", "¡Está diluviando!", "Está a chover a potes!", "Льёт как из ведра!",
          "Il pleut à verse !", "Mưa to quá!"], [1, 1, 1]),
        (["The flowers look thirsty.", "花儿好像渴了。", "花がしおれてる。", "Las flores tienen sed.", "As flores têm sede.",
          "Цветы хотят пить.", "Les fleurs ont soif.", "Hoa có vẻ khát nước."], [1.2, 1, 1]),
        (["A snail is in my way.", "一只蜗牛挡住了路。", "カタツムリがじゃま。", "Un caracol me bloquea.",
          "Um caracol está no caminho.", "Улитка загородила путь.", "Un escargot me bloque.", "Ốc sên chắn đường rồi."],
         [1.2, 1, 1]),
        (["The gnome lost his hat.", "小矮人丢了帽子。", "小人が帽子をなくした。", "El gnomo perdió su gorro.",
          "O gnomo perdeu o chapéu.", "Гном потерял шапку.", "Le nain a perdu son chapeau.", "Chú lùn mất mũ rồi."],
         [1.2, 1, 1]),
        (["Look, a rainbow!", "看，彩虹！", "見て、虹だ！", "¡Mira, un arcoíris!", "Olha, um arco-íris!", "Смотри, радуга!",
          "Regarde, un arc-en-ciel !", "Nhìn kìa, cầu vồng!"], [1.1, 1, 1]),
    ],
    # Only the first two puzzles have a line: deeper in, the hero falls quiet.
    "Cave": [
        (["I can't see a thing.", "什么都看不见。", "何も見えない。", "No veo nada.", "Não vejo nada.", "Ничего не видно.",
          "Je n'y vois rien.", "Chẳng thấy gì cả."], [1.1, 1, 1]),
        (["A wall of crystal!", "一堵水晶墙！", "水晶の壁だ！", "¡Un muro de cristal!", "Uma parede de cristal!",
          "Стена из кристаллов!", "Un mur de cristal !", "Một bức tường pha lê!"], [1.1, 1, 1]),
    ],
    "Lighthouse": [
        (["The door is locked.", "门锁上了。", "扉に鍵がかかってる。", "La puerta está cerrada.", "A porta está trancada.",
          "Дверь заперта.", "La porte est fermée.", "Cửa bị khóa rồi."], [1.1, 1, 1]),
        (["These stairs are so dark.", "楼梯好黑。", "階段が真っ暗。", "La escalera está muy oscura.",
          "A escada está tão escura.", "На лестнице так темно.", "L'escalier est si sombre.", "Cầu thang tối quá."],
         [1.2, 1, 1]),
        (["The great lamp is out!", "大灯灭了！", "大きなランプが消えてる！", "¡El gran faro se apagó!",
          "A grande lâmpada apagou!", "Большой фонарь погас!", "Le grand phare est éteint !", "Ngọn đèn lớn tắt rồi!"],
         [1.2, 1, 1]),
        (["A ship is lost in the storm!", "有艘船在风暴中迷路了！", "嵐で船が迷ってる！", "¡Un barco perdido en la tormenta!",
          "Um navio perdido na tempestade!", "Корабль сбился в шторм!", "Un navire est perdu dans la tempête !",
          "Một con tàu lạc trong bão!"], [1.4, 1, 1]),
        (["The window is broken.", "窗户破了。", "窓が割れてる。", "La ventana está rota.", "A janela está partida.",
          "Окно разбито.", "La fenêtre est cassée.", "Cửa sổ bị vỡ rồi."], [1.1, 1, 1]),
        (["The sailors are freezing.", "水手们冻坏了。", "船乗りたちが凍えてる。", "Los marineros se congelan.",
          "Os marinheiros estão gelados.", "Моряки замёрзли.", "Les marins sont gelés.", "Các thủy thủ lạnh cóng."],
         [1.3, 1, 1]),
    ],
    "Castle": [
        (["The drawbridge is up.", "吊桥升起来了。", "はね橋が上がってる。", "El puente levadizo está subido.",
          "A ponte levadiça está erguida.", "Мост поднят.", "Le pont-levis est levé.", "Cầu kéo đang nâng lên."],
         [1.3, 1, 1]),
        (["The king is hungry.", "国王饿了。", "王様はお腹ペコペコ。", "El rey tiene hambre.", "O rei tem fome.",
          "Король проголодался.", "Le roi a faim.", "Nhà vua đói bụng."], [1.1, 1, 1]),
        (["The dragon wants to play.", "巨龙想玩耍。", "ドラゴンが遊びたがってる。", "El dragón quiere jugar.",
          "O dragão quer brincar.", "Дракон хочет играть.", "Le dragon veut jouer.", "Con rồng muốn chơi."],
         [1.3, 1, 1]),
        (["The jester needs music.", "小丑需要音乐。", "道化師に音楽を！", "El bufón necesita música.",
          "O bobo precisa de música.", "Шуту нужна музыка.", "Le bouffon veut de la musique.",
          "Chú hề cần âm nhạc."], [1.3, 1, 1]),
        (["The throne room is so dark.", "王座厅好黑。", "王座の間が真っ暗。", "La sala del trono está oscura.",
          "A sala do trono está escura.", "В тронном зале темно.", "La salle du trône est si sombre.",
          "Phòng ngai vàng tối quá."], [1.4, 1, 1]),
        (["Time for the grand finale!", "压轴大戏开始！", "いよいよフィナーレ！", "¡Llega el gran final!",
          "Chegou o grande final!", "Время для финала!", "Place au grand final !", "Đến màn kết hoành tráng!"],
         [1.3, 1, 1]),
    ],
}
# What the level's creatures say in its staging (a prop's speech bubble), with the bubble's size.
PROP_LINES = {
    "Crow_Caw": ["Caw! Not that one!", "呱！不是那个！", "カァ！それじゃない！", "¡Cruac! ¡Ese no!", "Cróc! Esse não!",
                 "Кар! Не то!", "Croa ! Pas celui-là !", "Quạ! Không phải cái đó!"],
    "Owl_Ask": ["Which one will hold?", "哪个撑得住？", "どっちが持つかな？", "¿Cuál aguantará?", "Qual vai aguentar?",
                "Что выдержит?", "Lequel tiendra ?", "Cái nào chịu được?"],
    "Cat_Meow": ["Meow? Not in the oven!", "喵？别放进烤箱！", "ニャー？オーブンはダメ！", "¿Miau? ¡En el horno no!",
                 "Miau? No forno não!", "Мяу? Только не в печь!", "Miaou ? Pas dans le four !",
                 "Meo? Đừng cho vào lò!"],
    "Crab_Deal": ["Deal! Snip snap!", "成交！咔嚓！", "取引成立！チョキン！", "¡Trato hecho! ¡Clic, clac!",
                  "Combinado! Tchic tchac!", "Договорились! Щёлк!", "Marché conclu ! Clic clac !", "Chốt! Kẹp kẹp!"],
    "Snowman_Thanks": ["What a fine nose!", "好漂亮的鼻子！", "りっぱな鼻！", "¡Qué nariz tan buena!", "Que belo nariz!",
                       "Отличный нос!", "Quel joli nez !", "Cái mũi đẹp quá!"],
    "Owl_Hoot": ["Hoo! Too dark!", "咕！太黑了！", "ホー！暗すぎる！", "¡Uuh! ¡Muy oscuro!", "Uuh! Escuro demais!",
                 "Угу! Слишком темно!", "Hou ! Trop sombre !", "Hú! Tối quá!"],
    "Pup_Woof": ["Woof! Friends!", "汪！做朋友吧！", "ワン！ともだち！", "¡Guau! ¡Amigos!", "Au au! Amigos!", "Гав! Друзья!",
                 "Ouaf ! Amis !", "Gâu! Bạn bè nhé!"],
    "Camel_Hmph": ["Hmph! Not tasty.", "哼！不好吃。", "フン！まずい。", "¡Bah! No sabe rico.", "Hum! Não é gostoso.",
                   "Хмф! Невкусно.", "Pff ! Pas bon.", "Hừ! Chẳng ngon."],
    "Mouse_Squeak": ["Squeak! Cheese!", "吱！奶酪！", "チュー！チーズ！", "¡Iii! ¡Queso!", "Iii! Queijo!", "Пи! Сыр!",
                     "Couic ! Du fromage !", "Chít! Phô mai!"],
    "Gull_Mine": ["Mine! Mine!", "我的！我的！", "ぼくの！ぼくの！", "¡Mío! ¡Mío!", "É meu! É meu!", "Моё! Моё!",
                  "À moi ! À moi !", "Của tôi! Của tôi!"],
    "Sailor_Cheers": ["Cheers, little one!", "谢啦，小家伙！", "ありがとう、ちびすけ！", "¡Gracias, pequeño!",
                      "Obrigado, pequeno!", "Спасибо, малыш!", "Merci, petit !", "Cảm ơn nhóc!"],
    "Guard_Haha": ["Ha! A carrot?", "哈！胡萝卜？", "ハハ！ニンジン？", "¡Ja! ¿Una zanahoria?", "Ah! Uma cenoura?",
                   "Ха! Морковка?", "Ha ! Une carotte ?", "Ha! Củ cà rốt à?"],
    "King_Splendid": ["Splendid cake!", "好棒的蛋糕！", "見事なケーキじゃ！", "¡Espléndida tarta!", "Bolo esplêndido!",
                      "Чудесный торт!", "Splendide gâteau !", "Bánh tuyệt hảo!"],
}
LANGUAGES = ["English", "Chinese", "Japanese", "Spanish", "Portuguese", "Russian", "French", "Vietnamese"]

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


def level_names():
    """The bundled levels in play order, from the loader scene's level list."""
    with open(os.path.join(ROOT, "Scenes", "Loader.json")) as f:
        loader = json.load(f)
    for o in loader["objects"]:
        for c in o.get("components", []):
            if c.get("type") == "LevelNameAndTuningAux":
                return [path.split("/")[-1][:-len("_Tuning")] for path in c["m_Levels"]]
    return []


def missing(key, texts):
    """What is wrong with one phrase: a language with no text, or a text too many."""
    out = [f"{key}: no {LANGUAGES[i]} text" for i in range(len(LANGUAGES))
           if i >= len(texts) or not isinstance(texts[i], str) or not texts[i].strip()]
    if len(texts) > len(LANGUAGES):
        out.append(f"{key}: {len(texts)} texts for {len(LANGUAGES)} languages")
    return out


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


def problems(levels):
    """Every text the game lacks, for the level list `levels`, one line each."""
    out = []
    for key, texts in list(PHRASES.items()) + list(PROP_LINES.items()):
        out += missing(key, texts)
    for level, lines in LINES.items():
        if level not in levels:
            out.append(f"{level}: lines for a level that is not in the level list")
            continue
        for k, (texts, _) in enumerate(lines):
            out += missing(f"Puzzle_{levels.index(level)}_{k + 1}_Quillo", texts)
    for index, level in enumerate(levels):
        if f"LevelEnd_{index}" not in PHRASES:
            out.append(f"{level}: no end card LevelEnd_{index}")
    return out


def main():
    levels = level_names()
    found = problems(levels)
    if found:
        for p in found:
            print("make_phrases.py: " + p, file=sys.stderr)
        return 1

    os.makedirs(os.path.join(ROOT, "Phrases"), exist_ok=True)
    for key, texts in PHRASES.items():
        with open(os.path.join(ROOT, "Phrases", key + ".json"), "w") as f:
            f.write(dump({"type": "LanguageData", "m_Key": key, "m_Languages": texts}))
    for key, texts in PROP_LINES.items():
        with open(os.path.join(ROOT, "Phrases", key + ".json"), "w") as f:
            f.write(dump({"type": "LanguageData", "m_Key": key, "m_Languages": texts, "m_DiagBoxSize": [1, 1, 1]}))

    for index, level in enumerate(levels):
        lines = LINES.get(level, [])
        for k, (texts, size) in enumerate(lines):
            key = f"Puzzle_{index}_{k + 1}_Quillo"
            with open(os.path.join(ROOT, "Phrases", key + ".json"), "w") as f:
                f.write(dump({"type": "LanguageData", "m_Key": key, "m_Languages": texts, "m_DiagBoxSize": size}))
        path = os.path.join(ROOT, "Data", level + "_Tuning.json")
        with open(path) as f:
            tuning = json.load(f)
        tuning["m_EndCard"] = f"Phrases/LevelEnd_{index}"
        tuning["m_QuilloDialogs"] = [f"Phrases/Puzzle_{index}_{k + 1}_Quillo" for k in range(len(lines))]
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
        roots.insert(1, {"name": "Languages", "components": [{"type": "LanguageManager"}]})
    for c in next(r for r in roots if r.get("name") == "Languages")["components"]:
        if c.get("type") == "LanguageManager":
            c["m_Phrases"] = ["Phrases/" + k for k in PHRASES]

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
