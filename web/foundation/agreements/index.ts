// The agreements owed by the signed-in user and the dialog that asks for them.
export {
  agreementsAnswerBody,
  agreementsRecorded,
  agreementsStanding,
  canContinue,
  dueItems,
  marketingWording,
  useAgreementsStanding,
  type AgreementChoices,
  type AgreementsAnswer,
} from "./agreements";
export { AgreementsDialog } from "./AgreementsDialog";
export { overlaysAllowed } from "../overlays";
