/* The sync interface's English (quorvelI18n.extend): the settings section, the joining dialog,
   the messages by code, the save indicator's line, relative times and the restore dialog's note. */
(function () {
  'use strict';
  var i18n = window.quorvelI18n;
  if (!i18n || typeof i18n.extend !== 'function') return;

  function englishCount(one, other, after) {
    return function (match, count) { return pluralText('en', Number(count), { one: one, other: other }) + (after || ''); };
  }
  function englishOf(text) { return i18n.translateText(text); }

  i18n.extend({
    entries: {
      // the settings list and the section
      'Синхронизация': 'Sync',
      'Два компьютера, одна папка': 'Two computers, one folder',
      'Два компьютера — один трекер': 'Two computers, one tracker',
      'Через папку, которую держат одинаковой Syncthing, OneDrive, Dropbox или сетевой диск. Данные в ней зашифрованы паролем синхронизации.':
        'Through a folder that Syncthing, OneDrive, Dropbox or a network drive keeps the same. The data in it is encrypted with the sync passphrase.',
      'Синхронизация недоступна: её модуль не загрузился.': 'Sync is unavailable: its module did not load.',
      '📁 Подключение': '📁 Connect',
      'Папка синхронизации': 'Sync folder',
      'Выбрать папку…': 'Choose folder…',
      'Папка, которую держат одинаковой Syncthing, OneDrive, Dropbox или сетевой диск. Quorvel создаст в ней папку «Quorvel».':
        'A folder that Syncthing, OneDrive, Dropbox or a network drive keeps the same. Quorvel makes a “Quorvel” folder inside it.',
      'Пароль синхронизации': 'Sync passphrase',
      'Один и тот же на всех компьютерах. Пароль не хранится в открытом виде: если забудете его, задайте новый на всех компьютерах.':
        'The same on every computer. The passphrase is never stored in the clear: if you forget it, set a new one on every computer.',
      'Пароль ещё раз': 'Passphrase again',
      'Имя этого компьютера': 'This computer’s name',
      'Так его увидят другие компьютеры, например «Ноутбук» или «Работа».': 'The other computers will see it by this name, for example “Laptop” or “Work”.',
      'Подключить': 'Connect',
      'Подключение…': 'Connecting…',
      'Компьютер с Windows': 'Windows computer',
      'Компьютер с macOS': 'Mac computer',
      'Компьютер с Linux': 'Linux computer',
      'Мой компьютер': 'My computer',
      'Не меньше 8 символов': 'At least 8 characters',
      'Слишком короткий': 'Too short',
      'Надёжность: средняя': 'Strength: fair',
      'Надёжность: хорошая': 'Strength: good',
      'Надёжность: высокая': 'Strength: strong',
      'Добавьте цифры, заглавные буквы или знаки': 'Add digits, capital letters or symbols',
      'Укажите папку синхронизации: выберите её или введите путь.': 'Give the sync folder: choose it or type its path.',
      'Пароль слишком длинный: не больше 1024 байт.': 'The passphrase is too long: at most 1024 bytes.',
      'Пароли не совпадают. Введите один и тот же пароль дважды.': 'The passphrases differ. Type the same passphrase twice.',
      'Синхронизация подключена': 'Sync is connected',
      // sync on
      '🔄 Состояние': '🔄 Status',
      '📁 Папка': '📁 Folder',
      '💻 Компьютеры': '💻 Computers',
      'Синхронизировать сейчас': 'Sync now',
      'Синхронизация…': 'Syncing…',
      'Отключить': 'Disconnect',
      'Синхронизаций ещё не было': 'No sync yet',
      'Синхронизировано': 'Synced',
      'Синхронизировано с': 'Synced with',
      'Данные обновлены.': 'Data updated.',
      'Новых изменений не было.': 'No new changes.',
      'Синхронизация приостановлена': 'Sync paused',
      'Синхронизация не удалась': 'Sync failed',
      'Синхронизация приостановлена:': 'Sync paused:',
      'Синхронизация не удалась:': 'Sync failed:',
      'Синхронизация включена': 'Sync is on',
      'Этот компьютер': 'This computer',
      'Последняя синхронизация:': 'Last sync:',
      'Ещё не синхронизировался': 'Not synced yet',
      'Других компьютеров в папке пока нет. Подключите второй компьютер к этой же папке с тем же паролем.':
        'No other computers in the folder yet. Connect the second computer to the same folder with the same passphrase.',
      '🔑 Пароль синхронизации': '🔑 Sync passphrase',
      'Продолжить': 'Continue',
      'Введите пароль синхронизации, тот же, что на других компьютерах этой папки. Этот компьютер останется тем же устройством.':
        'Enter the sync passphrase, the same as on the other computers of this folder. This computer stays the same device.',
      'Введите пароль, которым пользуются другие компьютеры этой папки. Этот компьютер останется тем же устройством.':
        'Enter the passphrase the other computers of this folder use. This computer stays the same device.',
      'Проверка…': 'Checking…',
      'Пароль принят': 'Passphrase accepted',
      'Синхронизировано: данные обновлены': 'Synced: data updated',
      'Синхронизировано: новых изменений нет': 'Synced: no new changes',
      'Отключить синхронизацию?': 'Disconnect sync?',
      'Этот компьютер перестанет обмениваться изменениями с папкой. Его данные останутся на месте, а его файл останется в папке для других компьютеров.':
        'This computer will stop exchanging changes with the folder. Its data stays where it is, and its file stays in the folder for the other computers.',
      'Синхронизация отключена': 'Sync disconnected',
      'только что': 'just now',
      // joining
      'В папке уже есть данные': 'The folder already has data',
      'В этой папке уже синхронизируются другие компьютеры:': 'Other computers already sync through this folder:',
      'Что сделать с данными этого компьютера?': 'What should happen to this computer’s data?',
      'Объединить с моими': 'Merge mine in',
      'Задачи, отметки и записи этого компьютера объединятся с данными из папки и попадут на другие компьютеры.':
        'This computer’s tasks, ticks and records are merged with the folder’s data and reach the other computers.',
      'Взять данные из папки': 'Take the data from the folder',
      'Данные этого компьютера заменятся данными из папки. Перед этим они сохранятся в закреплённой копии «Перед синхронизацией» в разделе «Сохранения».':
        'This computer’s data is replaced by the folder’s. First it is kept in the pinned copy “Before sync” in “Saves”.',
      'Подключение отменено: синхронизация не включена': 'Connecting cancelled: sync is not on',
      // messages by code
      'Пароль не совпадает с паролем других компьютеров этой папки. Введите тот же пароль, что и на них.':
        'The passphrase differs from the one the other computers of this folder use. Enter the same passphrase as on them.',
      'В папке появился файл с новым ключом. Введите пароль синхронизации ещё раз.':
        'A file with a new key appeared in the folder. Enter the sync passphrase again.',
      'Файл компьютера': 'The file of',
      'записан более новой версией Quorvel. Обновите Quorvel на этом компьютере.': 'was written by a newer Quorvel. Update Quorvel on this computer.',
      'Файл другого компьютера записан более новой версией Quorvel. Обновите Quorvel на этом компьютере.':
        'Another computer’s file was written by a newer Quorvel. Update Quorvel on this computer.',
      'повреждён или ещё не скопирован полностью, поэтому пропущен. Обычно это проходит после следующей синхронизации того компьютера.':
        'is damaged or not fully synced yet, so it is skipped. This usually clears after that computer’s next sync.',
      'Файл другого компьютера повреждён или ещё не скопирован полностью, поэтому пропущен.':
        'Another computer’s file is damaged or not fully synced yet, so it is skipped.',
      'Папка синхронизации недоступна. Проверьте, подключены ли диск или сетевая папка, и что путь указан верно.':
        'The sync folder cannot be reached. Check that the drive or network share is connected and the path is right.',
      'Синхронизация на этом компьютере не настроена. Подключите папку заново.': 'Sync is not set up on this computer. Connect the folder again.',
      'Приложение отклонило объединённые данные как устаревшие. Нажмите «Синхронизировать сейчас»; если не поможет, перезапустите Quorvel.':
        'The app refused the merged data as stale. Press “Sync now”; if that does not help, restart Quorvel.',
      'Данные этого компьютера не прочитаны, поэтому объединение не выполняется. Перезапустите Quorvel; если не поможет, восстановите копию в разделе «Сохранения».':
        'This computer’s data could not be read, so nothing is merged. Restart Quorvel; if that does not help, restore a copy in “Saves”.',
      'Пароль слишком короткий: нужно не меньше 8 символов.': 'The passphrase is too short: it needs at least 8 characters.',
      'Имя компьютера: от 1 до 60 символов, без служебных знаков.': 'The computer’s name: 1 to 60 characters, no control characters.',
      'Окно выбора папки не открылось. Введите путь к папке вручную.': 'The folder dialog did not open. Type the folder’s path instead.',
      'Синхронизация не удалась. Попробуйте ещё раз.': 'Sync failed. Try again.',
      'пароль не совпадает': 'passphrase differs',
      'введите пароль ещё раз': 'enter the passphrase again',
      'обновите Quorvel': 'update Quorvel',
      'файл другого компьютера пропущен': 'another computer’s file skipped',
      'папка недоступна': 'folder unavailable',
      'подключите папку заново': 'connect the folder again',
      'сохранение отклонено': 'save refused',
      'данные не прочитаны': 'data not read',
      'откройте настройки синхронизации': 'open the sync settings',
      // the restore dialog while sync is on
      '🔄 Синхронизация включена: восстановленные данные станут новым изменением и попадут на другие компьютеры.':
        '🔄 Sync is on: the restored data becomes a new change and reaches the other computers.'
    },
    patterns: [
      [/^(\d+) (?:минуту|минуты|минут) назад$/, englishCount('minute', 'minutes', ' ago')],
      [/^(\d+) (?:час|часа|часов) назад$/, englishCount('hour', 'hours', ' ago')],
      [/^(\d+) (?:день|дня|дней) назад$/, englishCount('day', 'days', ' ago')],
      [/^(\d+) (?:символ|символа|символов)$/, englishCount('character', 'characters')],
      [/^Синхронизировано с ([\s\S]+) · ([^·]+)$/, function (match, name, ago) { return 'Synced with ' + name + ' · ' + englishOf(ago); }],
      [/^Синхронизировано · ([^·]+)$/, function (match, ago) { return 'Synced · ' + englishOf(ago); }]
    ]
  });
})();
