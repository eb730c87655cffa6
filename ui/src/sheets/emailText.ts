/** Makes a mail's body fit to read. The body is hostile, so every step takes linear time. */

const blanks = ' \t\u00a0\u200b\u200c\u034f';

function host(address: string) {
  return `(${URL.parse(address)?.hostname.replace(/^www\./, '') || 'link'})`;
}

function withoutTrailingBlanks(line: string) {
  let end = line.length;
  while (end > 0 && blanks.includes(line[end - 1])) end--;
  return line.slice(0, end);
}

export function cleanBody(body: string) {
  return body
    .replace(
      /!?\[([^[\]]*)\]\((https?:\/\/[^\s)[]*)\)/g,
      (_, text: string, address: string) => text.trim() || host(address),
    )
    .replace(/https?:\/\/\S{40,}/g, host)
    .replaceAll('**', '')
    .split(/\r?\n/)
    .map(withoutTrailingBlanks)
    .join('\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}
