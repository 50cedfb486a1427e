// Anchors of headings: lower case, markup characters dropped, then anything but letters, digits,
// blanks and hyphens dropped, blanks joined by single hyphens.
export function headingSlug(text: string): string {
  return text
    .toLowerCase()
    .replace(/[`*_~[\]()]/g, "")
    .replace(/[^a-z0-9 -]/g, "")
    .trim()
    .replace(/ +/g, "-")
    .replace(/-+/g, "-");
}
