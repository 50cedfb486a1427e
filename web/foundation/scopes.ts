// What each scope of a token or an assistant connection lets it do, in the user's words.
const scopeLabels: Record<string, string> = {
  "time:read": "Read your tracked time",
  "time:write": "Record and correct your time",
  "structure:read": "Read your activities, categories and goals",
  "structure:write": "Change your activities, categories, goals and settings",
};

/** The label of a known scope; any other scope is shown as it is. */
export function scopeLabel(scope: string): string {
  return Object.hasOwn(scopeLabels, scope) ? scopeLabels[scope] : scope;
}
