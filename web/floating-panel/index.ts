// What the frame uses of the floating panel: its controller, light enough for every page (the route
// "/floating-panel" draws the page itself, FloatingPanelPage, with the engines behind it).
export { FloatingPanelController } from "./FloatingPanelController";
