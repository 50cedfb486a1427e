// What the frame and the route use of the floating panel: its controller and its page.
export { FloatingPanelController } from "./FloatingPanelController";
export { FloatingPanelPage } from "./FloatingPanelPage";
