// A u8 base without default: generics and where clause are dropped, the
// struct's own attributes follow derive and repr, a field without access
// gets nothing, and nothing writable means no builder.
#[bitfield(u8)]
/// Flags
#[allow(dead_code)]
pub(crate) struct G<T: Copy>
where
    T: Clone,
{
    #[bits(0..=3)]
    a: u4,
}
