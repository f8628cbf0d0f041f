// A path storage type, the enum's own attributes after the generated
// derive, generics dropped, discriminants in their written form.
#[bitenum(slimnum::u7)]
/// Doc
#[derive(Clone, Debug)]
#[repr(u8)]
pub(crate) enum Mode<T>
where
    T: Copy,
{
    A = 0b101,
    B = 1_0,
    C = 7u8,
}
