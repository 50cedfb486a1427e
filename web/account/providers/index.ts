// The desktop sign-in with Google (default browser and loopback listener) and Apple (in-app window).
export { AppleSignInButton, GoogleSignInButton, ProviderButtons, type ProviderButtonProps } from "./ProviderButtons";
export { appleConfigured, googleConfigured, isSignInCancelled, signInButtonState } from "./signInRules";
