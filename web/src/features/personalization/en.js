  /* ------------------------------------------------------------------ English */

  function registerEnglish() {
    if (!window.quorvelI18n || typeof window.quorvelI18n.extend !== 'function') return;
    window.quorvelI18n.extend({
      entries: {
        '🎨 НОВОЕ ОФОРМЛЕНИЕ': '🎨 NEW APPEARANCE',
        'Персонализация': 'Personalization',
        'Соберите стиль приложения и проверьте его до применения.': 'Put together your style and check it before applying.',
        'Черновик': 'Draft',
        'Черновик изменён': 'Draft changed',
        'Изменения пока только в превью': 'Changes show only in the preview so far',
        '🎯 Цветовые гаммы': '🎯 Colour schemes',
        'Восемь разных характеров с отдельными цветами фона, карточек, действий и статусов.': 'Eight distinct characters, each with its own colours for background, cards, actions and statuses.',
        'Северный воздух': 'Northern air', 'Серо-голубой туман и мягкий камень': 'Blue-grey mist and soft stone',
        'Тёплый лён': 'Warm linen', 'Бумага, древесный беж и графит': 'Paper, wood beige and graphite',
        'Тихий фьорд': 'Quiet fjord', 'Приглушённая бирюза и холодный камень': 'Muted turquoise and cool stone',
        'Пыльная терракота': 'Dusty terracotta', 'Спокойная глина, пудра и тёплый серый': 'Calm clay, powder and warm grey',
        'Мягкий графит': 'Soft graphite', 'Нейтральная база и стальной акцент': 'Neutral base and a steel accent',
        'Хвойный туман': 'Pine mist', 'Мягкая ель, шалфей и серый мох': 'Soft spruce, sage and grey moss',
        'Синие сумерки': 'Blue dusk', 'Дымчатый индиго и лунно-серая база': 'Smoky indigo and a moon-grey base',
        'Пыльная слива': 'Dusty plum', 'Сиреневый туман, камень и мягкая медь': 'Lilac mist, stone and soft copper',
        'Светлая': 'Light', 'Тёмная': 'Dark',
        '🧱 Карточки': '🧱 Cards', 'Тень': 'Shadow', 'Без теней': 'No shadows', 'Лёгкие': 'Light', 'Объёмные': 'Deep',
        'Граница карточки': 'Card border', 'Без рамки': 'No border', 'Чистый вид': 'Clean view',
        'Тонкая': 'Thin', 'Мягкое разделение': 'Soft separation', 'Выразительная': 'Bold', 'Максимум контраста': 'Maximum contrast',
        'Скругление': 'Corner radius', 'Размер карточек': 'Card size', 'Компактно': 'Compact', 'Обычно': 'Normal', 'Просторно': 'Spacious',
        '🔤 Текст': '🔤 Text', 'Размер текста': 'Text size', 'Размер заголовков': 'Heading size', 'Шрифт': 'Font', 'Стандартный': 'Standard',
        '🧭 Интерфейс': '🧭 Interface', 'Тема': 'Theme', 'Как в системе': 'As the system', 'Значки': 'Icons', 'Эмодзи': 'Emoji', 'Строгие': 'Plain', 'Только текст': 'Text only',
        'Боковая панель': 'Sidebar', 'Обычная': 'Normal', 'Компактная': 'Compact',
        'Показывать показатели прогресса': 'Show progress figures',
        'Анимации': 'Animations', 'Выключены': 'Off', 'Спокойные': 'Calm', 'Живые': 'Lively',
        'Живое превью': 'Live preview', 'Экран «Сегодня»': '“Today” screen',
        '📋 Quorvel': '📋 Quorvel', '☀️ Сегодня': '☀️ Today', '🗓️ Месяц': '🗓️ Month', '🎯 Цели': '🎯 Goals',
        '39% · 7 дней': '39% · 7 days', 'ВТОРНИК, 21 ИЮЛЯ': 'TUESDAY, JULY 21', 'Что сделать сегодня': 'What to do today',
        'Сила дня': 'Day strength', 'Хороший темп': 'Good pace', 'Главная задача': 'Main task',
        'Сосредоточьтесь на одном действии': 'Focus on one action', 'Чтение вечером': 'Evening reading',
        'Учёба · вес 5': 'Study · weight 5', 'Добавить задачу': 'Add task',
        'Сбросить черновик': 'Reset draft', 'Применить оформление': 'Apply appearance',
        'Оставить это оформление?': 'Keep this appearance?', 'Вернуть': 'Revert', 'Оставить': 'Keep',
        'Оформление сохранено': 'Appearance saved', 'Предыдущее оформление возвращено': 'Previous appearance restored'
      },
      patterns: [
        [/^Возврат через (\d+) сек\.$/, 'Reverting in $1 s']
      ]
    });
  }
})();
