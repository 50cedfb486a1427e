// Marks an element whose text is a secret (a token value, say): product analytics neither captures
// interactions with it nor records it in session recordings.
export const NO_CAPTURE_CLASS = "ph-no-capture";
export const privateDisplay = { "data-private": "true" } as const;
