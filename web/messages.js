// The programs' messages in English, for the page's reading of the message line. The Russian is
// as the programs write it, with runs of blanks taken as one.
const english = new Map([
  ['Для выхода в DOS нажмите ПРОБЕЛ', 'To exit to DOS, press SPACE'],
  ['Задайте лицевую грань 1.abcd 2.efgh 3.Выход (1/2/3)? :',
   'Specify the front face: 1. abcd, 2. efgh, 3. Exit (1/2/3)?'],
  ['Закрашивание - любая клавиша', 'Filling: press any key'],
  ['Нажмите любую клавишу', 'Press any key'],
]);

function normalised(text) {
  return text.replace(/\s+/g, ' ').trim();
}

// The English of one line of console text, or '' for a text the table does not hold.
export function inEnglish(text) {
  return english.get(normalised(text)) ?? '';
}
