// Exports: the spreadsheet of a period and the account copy, downloaded with the user's sign-in and
// saved where the user chooses.
export {
  accountFallbackName,
  dispositionFileName,
  downloadAccountExport,
  downloadEntriesCsv,
  entriesFallbackName,
  entriesQuery,
  exportFailedText,
  exportTimeoutMs,
  exportTooSlowText,
  ExportError,
  separatorForLocale,
  tooManyExportsText,
  type DownloadOptions,
  type DownloadedFile,
  type EntriesCsvOptions,
  type ExportPeriod,
  type ExportPeriodType,
  type Separator,
} from "./download";
export { saveExportFile, type SaveResult } from "./save";
export { ExportButton } from "./ExportButton";
