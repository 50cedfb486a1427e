// The descendants of an activity in the tree (the activity itself included).

export interface TreeNode {
  id: number;
  parent_id?: number | null;
}

export function descendantIds(activities: readonly TreeNode[], id: number): Set<number> {
  const found = new Set<number>([id]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const a of activities) {
      if (a.parent_id != null && found.has(a.parent_id) && !found.has(a.id)) {
        found.add(a.id);
        grew = true;
      }
    }
  }
  return found;
}

export function descendantCount(activities: readonly TreeNode[], id: number): number {
  return descendantIds(activities, id).size;
}
