// Whether the agreements dialog stands (the panel stays closed meanwhile).
export function useAgreementsStanding(): boolean {
  return false;
}
